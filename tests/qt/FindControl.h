#pragma once
#include <QObject>
#include <QString>

// A form's control by its object name; a missing one ends the test run at once,
// since every later step would fail for the same reason.
template <class T>
T* findControl(const QObject* form, const char* name)
{
    auto* found = form->findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr)
        qFatal("no control %s", name);
    return found;
}

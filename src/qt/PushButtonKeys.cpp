/*
 * Lets Enter click the focused push button. One shared filter, a child of the window, watches the
 * window's push buttons and clicks an enabled one on Return or Enter when the forms key rule
 * allows it. Buttons created after the call are not watched.
 */
#include "qt/PushButtonKeys.h"

#include "forms/Keys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QPushButton>
#include <QWidget>

namespace {

class EnterClicksButton final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Every other event passes through untouched.
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        auto* button = qobject_cast<QPushButton*>(watched);
        if (button == nullptr || !button->isEnabled()
            || !tollmere::forms::clicksFocusedPushButton(tollmere::forms::kEnter))
            return false;
        button->click();
        // Consuming the key stops it from also reaching the window.
        return true;
    }
};

} // namespace

void letEnterClickPushButtons(QWidget* window)
{
    auto* filter = new EnterClicksButton(window);
    for (QPushButton* button : window->findChildren<QPushButton*>())
        button->installEventFilter(filter);
}

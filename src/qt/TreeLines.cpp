#include "qt/TreeLines.h"

#include "qt/SystemColors.h"

#include <QAbstractItemModel>
#include <QModelIndex>
#include <QPainter>
#include <QPalette>
#include <QRect>
#include <QTreeView>

namespace {

constexpr int kBoxSize = 9;

// Every other pixel, on a grid fixed to the viewport, so that the lines of
// adjacent rows join up.
void dottedVertical(QPainter& painter, int x, int top, int bottom)
{
    for (int y = top; y <= bottom; ++y) {
        if (((x + y) & 1) == 0)
            painter.drawPoint(x, y);
    }
}

void dottedHorizontal(QPainter& painter, int left, int right, int y)
{
    for (int x = left; x <= right; ++x) {
        if (((x + y) & 1) == 0)
            painter.drawPoint(x, y);
    }
}

bool hasMoreSiblings(const QModelIndex& index)
{
    return index.row() + 1 < index.model()->rowCount(index.parent());
}

} // namespace

void drawTreeLines(QPainter& painter, const QTreeView& view, const QRect& branches, const QModelIndex& index)
{
    const int indent = view.indentation();
    if (indent <= 0 || !index.isValid())
        return;
    painter.save();
    painter.setPen(systemColor(SystemColor::GrayText));

    // The node's own column: up to the node above, down to the next sibling,
    // and across to the node.
    const QRect own(branches.right() + 1 - indent, branches.top(), indent, branches.height());
    const int middleX = own.left() + indent / 2;
    const int middleY = own.top() + own.height() / 2;
    if (index.parent().isValid() || index.row() > 0)
        dottedVertical(painter, middleX, own.top(), middleY);
    if (hasMoreSiblings(index))
        dottedVertical(painter, middleX, middleY, own.bottom());
    dottedHorizontal(painter, middleX, own.right(), middleY);

    // Each level above: a line through the row where that ancestor has
    // siblings still to come.
    int column = own.left();
    for (QModelIndex ancestor = index.parent(); ancestor.isValid(); ancestor = ancestor.parent()) {
        column -= indent;
        if (hasMoreSiblings(ancestor))
            dottedVertical(painter, column + indent / 2, own.top(), own.bottom());
    }

    if (index.model()->hasChildren(index)) {
        const QRect box(middleX - kBoxSize / 2, middleY - kBoxSize / 2, kBoxSize, kBoxSize);
        painter.fillRect(box, view.palette().color(QPalette::Base));
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        painter.setPen(view.palette().color(QPalette::Text));
        painter.drawLine(box.left() + 2, middleY, box.right() - 2, middleY);
        if (!view.isExpanded(index))
            painter.drawLine(middleX, box.top() + 2, middleX, box.bottom() - 2);
    }
    painter.restore();
}

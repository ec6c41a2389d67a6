/*
 * Paints a tree node with an optional state image at the cell's left edge and leaves the rest of
 * the cell to QStyledItemDelegate. The node image becomes the item's decoration in
 * initStyleOption, so the base class draws it beside the label. paint, sizeHint and
 * updateEditorGeometry all shift by the same kImageSize when a state image exists, which keeps the
 * drawing, the size and the editor in step.
 */
#include "qt/NetworkNodeDelegate.h"

#include <QIcon>
#include <QPainter>

#include <algorithm>

namespace {

QRect stateRect(const QRect& row)
{
    const int size = NetworkNodeDelegate::kImageSize;
    // Centres the image vertically, so a row at top 40 and 20 high gives a square from y 42 to 57.
    return QRect(row.left(), row.top() + (row.height() - size) / 2, size, size);
}

} // namespace

NetworkNodeDelegate::NetworkNodeDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

int NetworkNodeDelegate::labelOffset(const QModelIndex& index) const
{
    // With both images present the label starts 32 pixels in, and with neither it starts at 0.
    int offset = 0;
    if (!stateImage(index).isNull())
        offset += kImageSize;
    if (!listImage(index.data(kNodeImageRole)).isNull())
        offset += kImageSize;
    return offset;
}

void NetworkNodeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QPixmap state = stateImage(index);
    if (state.isNull()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QRect box = stateRect(option.rect);
    painter->drawPixmap(box.topLeft(), state);
    QStyleOptionViewItem rest(option);
    // box.right() is left + 15, so the base class starts 16 pixels right of the row's left edge.
    rest.rect.setLeft(box.right() + 1);
    QStyledItemDelegate::paint(painter, rest, index);
}

QSize NetworkNodeDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (!stateImage(index).isNull()) {
        size.rwidth() += kImageSize;
        // Rows are never shorter than the image.
        size.setHeight(std::max(size.height(), kImageSize));
    }
    return size;
}

void NetworkNodeDelegate::updateEditorGeometry(QWidget* editor,
                                               const QStyleOptionViewItem& option,
                                               const QModelIndex& index) const
{
    QStyleOptionViewItem rest(option);
    if (!stateImage(index).isNull())
        rest.rect.setLeft(option.rect.left() + kImageSize);
    QStyledItemDelegate::updateEditorGeometry(editor, rest, index);
}

void NetworkNodeDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QPixmap image = listImage(index.data(kNodeImageRole));
    if (image.isNull())
        return;
    // The pixmap's own size becomes the decoration size, so the base class draws the image
    // unscaled.
    option->icon = QIcon(image);
    option->decorationSize = image.size();
    option->features |= QStyleOptionViewItem::HasDecoration;
}

QPixmap NetworkNodeDelegate::listImage(const QVariant& index) const
{
    bool ok = false;
    const int i = index.toInt(&ok);
    // A non-numeric value or an out-of-range index gives a null pixmap, which every caller reads
    // as no image.
    return ok && i >= 0 && i < m_images.size() ? m_images.at(i) : QPixmap();
}

// A state image n of 1 or more shows image n of the list.
QPixmap NetworkNodeDelegate::stateImage(const QModelIndex& index) const
{
    const QVariant state = index.data(kNodeStateImageRole);
    return state.isValid() && state.toInt() >= 1 ? listImage(state) : QPixmap();
}

#pragma once

#include <QList>
#include <QPixmap>
#include <QStyledItemDelegate>

// Where a node of the network tree keeps its image and its state image, as
// indexes into the tree's image list.
inline constexpr int kNodeImageRole = Qt::UserRole;
inline constexpr int kNodeStateImageRole = Qt::UserRole + 1;

// Draws a node of the network tree as the platform's tree does: the state
// image (a check box) in front of the image and the label, and keeps the label
// editor beside them. It holds the tree's image list, 16 x 16 each.
class NetworkNodeDelegate final : public QStyledItemDelegate
{
public:
    static constexpr int kImageSize = 16;

    explicit NetworkNodeDelegate(QObject* parent = nullptr);

    void SetImages(const QList<QPixmap>& images) { m_images = images; }
    const QList<QPixmap>& Images() const { return m_images; }
    // Where a node's label starts, right of its state image and image.
    int labelOffset(const QModelIndex& index) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void
    updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    QPixmap listImage(const QVariant& index) const;
    QPixmap stateImage(const QModelIndex& index) const;

    QList<QPixmap> m_images;
};

#pragma once

class QModelIndex;
class QPainter;
class QRect;
class QTreeView;

// Draws the branch area left of a node as Windows' tree view draws it with
// lines at the root: dotted lines joining each node to its siblings and its
// parent, and a +/- box on a node that can expand. branches is the node's
// whole branch area, one indentation for each level above it and one for
// its own.
void drawTreeLines(QPainter& painter, const QTreeView& view, const QRect& branches, const QModelIndex& index);

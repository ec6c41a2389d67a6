#pragma once

#include "forms/Colours.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tollmere::forms {

// A node of the network tree. The front end's own tree keeps the nodes (their
// text, images, children and expansion); this is its handle for one of them,
// such as a QTreeWidgetItem* or an HTREEITEM. A handle stays valid until the
// front end reports the node removed (NetworkBrowserRules::NodesRemoving).
enum class TreeNode : std::uintptr_t {
    None = 0, // no node; as a parent: the top level
};

// A node to add: its label, its image (also when selected), its state image
// (-1: none) and whether it shows an expand button before it has children.
struct NewTreeNode {
    std::string Text;
    int ImageIndex = -1;
    int StateIndex = -1;
    bool HasChildren = false;
};

enum class TreeCursor {
    Arrow,
    HourGlass,
};

enum class MouseButton {
    Left,
    Right,
    Middle,
};

// The shift keys held during a press, as flags.
enum class ShiftState : unsigned {
    None = 0,
    Shift = 1,
    Alt = 2,
    Ctrl = 4,
};

// The network tree as its rules see it: a front end implements this over its
// tree control and keeps nothing else but painting, hit-testing and focus.
// Texts are 8-bit, in the system's code page.
class NetworkBrowserView
{
public:
    // Adds Nodes, in order, as the last children of Parent (None: the top
    // level), in one insertion however many there are.
    virtual void AddNodes(TreeNode Parent, const std::vector<NewTreeNode>& Nodes) = 0;
    // Removes every node; the front end reports them removed as it does.
    virtual void RemoveAllNodes() = 0;

    // The label as shown, edited in place or not.
    virtual std::string Text(TreeNode Node) const = 0;
    // None for a top-level node.
    virtual TreeNode Parent(TreeNode Node) const = 0;
    // In tree order; Children(None) lists the top level.
    virtual std::vector<TreeNode> Children(TreeNode Node) const = 0;
    virtual int StateIndex(TreeNode Node) const = 0;
    virtual void SetStateIndex(TreeNode Node, int Index) = 0;
    // Whether the node shows an expand button, with or without children.
    virtual bool HasChildren(TreeNode Node) const = 0;
    virtual void SetHasChildren(TreeNode Node, bool HasChildren) = 0;
    // Expands Node and every node below it.
    virtual void ExpandAll(TreeNode Node) = 0;
    // The selected (focused) node, or None.
    virtual TreeNode Selected() const = 0;

    // The node whose row holds the vertical position Y, whatever the
    // horizontal one; None below the last node.
    virtual TreeNode NodeAt(int Y) const = 0;
    // The indentation of one level, in pixels; a top-level node is indented once.
    virtual int Indent() const = 0;
    // How far the tree is scrolled sideways, in pixels.
    virtual int HorizontalOffset() const = 0;

    // The four steps of the busy and idle looks.
    virtual void SetCursor(TreeCursor Cursor) = 0;
    virtual void SetColour(SystemColour Colour) = 0;
    virtual void SetEnabled(bool Enabled) = 0;
    virtual bool Enabled() const = 0;
    virtual void SetFontColour(SystemColour Colour) = 0;

    // The tree's OnBegin and OnEnd, with the tree as the sender.
    virtual void FireOnBegin() = 0;
    virtual void FireOnEnd() = 0;

protected:
    ~NetworkBrowserView() = default;
};

} // namespace tollmere::forms

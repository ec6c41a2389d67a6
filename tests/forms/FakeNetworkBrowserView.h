/*
 * Stands for the network tree in rule tests. AddNodes builds Node records in a map keyed by
 * handles from an increasing counter, and top nodes live in a list of their own. Children, Parent
 * and the state accessors read those records back. User actions (select, expand, remove) and the
 * view's own RemoveAllNodes and ExpandAll call into the attached rules, so the rules hear of
 * changes as the tree makes them. Rows come from a preorder walk over expanded nodes, each
 * kRowHeight tall, shared by NodeAt, middleOf and belowTheNodes. Look changes and OnBegin/OnEnd
 * are logged as strings in calls.
 */
#pragma once

// The network tree without a toolkit: nodes in memory, rows of one fixed
// height, and the look steps and events the rules ask for, in order. Like a
// front end's tree it reports expansions, selection changes and removals to
// the rules it is given.

#include "forms/NetworkBrowserRules.h"
#include "forms/NetworkBrowserView.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

class FakeNetworkBrowserView final : public tollmere::forms::NetworkBrowserView
{
public:
    using TreeNode = tollmere::forms::TreeNode;

    static constexpr int kRowHeight = 16;

    struct Node {
        std::string text;
        // -1 until AddNodes copies in the values the rules gave.
        int image = -1;
        int state = -1;
        // The flag as set by AddNodes or SetHasChildren. HasChildren() is also true when real
        // children exist.
        bool hasChildren = false;
        bool expanded = false;
        TreeNode parent = TreeNode::None;
        std::vector<TreeNode> children;
    };

    // Who hears the tree's own events, and the owner's OnBegin and OnEnd.
    tollmere::forms::NetworkBrowserRules* rules = nullptr;
    std::function<void()> onBegin;
    std::function<void()> onEnd;

    // The look steps and events in order: "cursor HourGlass", "colour
    // ButtonFace", "enabled 0", "font GrayText", "OnBegin", "OnEnd".
    std::vector<std::string> calls;
    // Counts AddNodes calls, not nodes, so a test can tell one batch from many.
    int insertions = 0;
    // Returned unchanged by Indent() and HorizontalOffset(). Tests change them to check the rules'
    // hit-testing arithmetic.
    int indent = 19;
    int horizontalOffset = 0;
    // AddNodes throws instead of adding.
    bool failAdding = false;

    // ---------------------------------------------------------------- for tests

    // "LABNET" or "LABNET/HOST1"; None when there is no such node.
    TreeNode find(const std::string& path) const
    {
        // Only two levels are looked at. For "LABNET/HOST1", LABNET is found among the top nodes,
        // then HOST1 among its children. In "A/B/C" the child looked for is named "B/C".
        const std::size_t slash = path.find('/');
        TreeNode found = child(TreeNode::None, path.substr(0, slash));
        if (found != TreeNode::None && slash != std::string::npos)
            found = child(found, path.substr(slash + 1));
        return found;
    }

    TreeNode node(const std::string& path) const
    {
        const TreeNode found = find(path);
        // A path with no node throws, so a mistyped path fails the test at once instead of passing
        // None on.
        if (found == TreeNode::None)
            throw std::logic_error("no node " + path);
        return found;
    }

    Node& at(TreeNode node) { return m_nodes.at(node); }
    const Node& at(TreeNode node) const { return m_nodes.at(node); }
    int count(const std::string& event) const
    {
        // Counts exact matches of one logged entry, for example how many "OnBegin".
        return static_cast<int>(std::count(calls.begin(), calls.end(), event));
    }
    std::vector<std::string> texts(TreeNode parent) const
    {
        std::vector<std::string> result;
        for (const TreeNode node : Children(parent))
            result.push_back(at(node).text);
        return result;
    }

    // Every node's state image in tree order: "LABNET=3 HOST1=2 ...".
    std::string states() const
    {
        std::string all;
        for (const TreeNode node : preorder(false)) {
            // Nodes are joined by single spaces, and collapsed nodes are included.
            all += (all.empty() ? "" : " ") + at(node).text + '=' + std::to_string(at(node).state);
        }
        return all;
    }

    // The user selects a node (None: nothing).
    void select(TreeNode node)
    {
        // Selecting the node that is already selected is no change, so the rules hear nothing.
        if (node == m_selected)
            return;
        m_selected = node;
        if (rules != nullptr)
            rules->TreeChange(node);
    }

    // The user expands a node with its expand button; the rules may load it first.
    void expand(TreeNode node)
    {
        // A node with no children has no expand button: no event, no change.
        if (!HasChildren(node))
            return;
        bool allow = true;
        // The rules may load the node or veto by clearing allow. The node is marked expanded only
        // after they answer.
        if (rules != nullptr)
            rules->TreeExpanding(node, allow);
        if (allow)
            at(node).expanded = true;
    }

    void collapse(TreeNode node) { at(node).expanded = false; }

    // Removed behind the rules' back, as a front end's tree may be.
    void remove(TreeNode node)
    {
        // The rules hear of the removal while the node and its subtree can still be read.
        if (rules != nullptr)
            rules->NodesRemoving({node});
        Node& going = at(node);
        // The node is unlinked from its parent's list (or the top list), then it and everything
        // below it are erased.
        auto& siblings = going.parent == TreeNode::None ? m_top : at(going.parent).children;
        std::erase(siblings, node);
        erase(node);
    }

    // The vertical middle of a node's row; the node must be shown.
    int middleOf(TreeNode node) const
    {
        const std::vector<TreeNode> rows = preorder(true);
        const auto found = std::find(rows.begin(), rows.end(), node);
        if (found == rows.end())
            throw std::logic_error("node not shown: " + at(node).text);
        // For the third shown row (index 2): 2 * 16 + 8 = 40.
        return static_cast<int>(found - rows.begin()) * kRowHeight + kRowHeight / 2;
    }

    // Below every node.
    int belowTheNodes() const { return static_cast<int>(preorder(true).size()) * kRowHeight + kRowHeight / 2; }

    // ---------------------------------------------------------------- the view

    void AddNodes(TreeNode Parent, const std::vector<tollmere::forms::NewTreeNode>& Nodes) override
    {
        // Throws before anything is added, so no batch is ever half inserted.
        if (failAdding)
            throw std::runtime_error("out of memory");
        ++insertions;
        for (const auto& added : Nodes) {
            // Handles are never reused, because m_next is not reset even by RemoveAllNodes.
            const TreeNode node = static_cast<TreeNode>(m_next++);
            Node& created = m_nodes[node];
            created.text = added.Text;
            created.image = added.ImageIndex;
            created.state = added.StateIndex;
            created.hasChildren = added.HasChildren;
            created.parent = Parent;
            (Parent == TreeNode::None ? m_top : at(Parent).children).push_back(node);
        }
    }

    void RemoveAllNodes() override
    {
        // The rules are told about the top nodes before they are cleared. Only top nodes are
        // passed, not their subtrees.
        if (rules != nullptr)
            rules->NodesRemoving(m_top);
        m_nodes.clear();
        m_top.clear();
        // Going through select means the rules get TreeChange(None) if something was selected. If
        // nothing was, they get no call.
        select(TreeNode::None);
    }

    std::string Text(TreeNode Node) const override { return at(Node).text; }
    TreeNode Parent(TreeNode Node) const override { return at(Node).parent; }
    std::vector<TreeNode> Children(TreeNode Node) const override
    {
        return Node == TreeNode::None ? m_top : at(Node).children;
    }
    int StateIndex(TreeNode Node) const override { return at(Node).state; }
    void SetStateIndex(TreeNode Node, int Index) override { at(Node).state = Index; }
    // Counts real children as well, so a loaded node keeps its button even if the flag was
    // cleared.
    bool HasChildren(TreeNode Node) const override { return at(Node).hasChildren || !at(Node).children.empty(); }
    void SetHasChildren(TreeNode Node, bool HasChildren) override { at(Node).hasChildren = HasChildren; }

    // Each expansion is reported, as a front end's tree reports it.
    void ExpandAll(TreeNode Node) override
    {
        // Depth-first with a stack. Each node is marked expanded before its TreeExpanding call,
        // and its children are read after the call, so children the rules add during the call are
        // visited too. Unlike expand(), allow is ignored.
        std::vector<TreeNode> pending {Node};
        while (!pending.empty()) {
            const TreeNode next = pending.back();
            pending.pop_back();
            at(next).expanded = true;
            bool allow = true;
            if (rules != nullptr)
                rules->TreeExpanding(next, allow);
            pending.insert(pending.end(), at(next).children.begin(), at(next).children.end());
        }
    }

    TreeNode Selected() const override { return m_selected; }

    TreeNode NodeAt(int Y) const override
    {
        const std::vector<TreeNode> rows = preorder(true);
        // Negative Y is checked separately because integer division truncates: -5 / 16 is 0 and
        // would hit the first row. With three shown rows, Y = 40 gives row 2 and Y = 48 gives
        // None.
        if (Y < 0 || Y / kRowHeight >= static_cast<int>(rows.size()))
            return TreeNode::None;
        return rows[static_cast<std::size_t>(Y / kRowHeight)];
    }

    int Indent() const override { return indent; }
    int HorizontalOffset() const override { return horizontalOffset; }

    void SetCursor(tollmere::forms::TreeCursor Cursor) override
    {
        calls.push_back(Cursor == tollmere::forms::TreeCursor::HourGlass ? "cursor HourGlass" : "cursor Arrow");
    }
    void SetColour(tollmere::forms::SystemColour Colour) override { calls.push_back("colour " + name(Colour)); }
    void SetEnabled(bool Enabled) override
    {
        m_enabled = Enabled;
        calls.push_back(Enabled ? "enabled 1" : "enabled 0");
    }
    bool Enabled() const override { return m_enabled; }
    void SetFontColour(tollmere::forms::SystemColour Colour) override { calls.push_back("font " + name(Colour)); }

    void FireOnBegin() override
    {
        calls.push_back("OnBegin");
        if (onBegin)
            onBegin();
    }
    void FireOnEnd() override
    {
        calls.push_back("OnEnd");
        if (onEnd)
            onEnd();
    }

private:
    // Colours without a case are logged as their number.
    static std::string name(tollmere::forms::SystemColour colour)
    {
        using tollmere::forms::SystemColour;
        switch (colour) {
        case SystemColour::Window:
            return "Window";
        case SystemColour::WindowText:
            return "WindowText";
        case SystemColour::ButtonFace:
            return "ButtonFace";
        case SystemColour::GrayText:
            return "GrayText";
        default:
            return std::to_string(static_cast<int>(colour));
        }
    }

    // Returns the first child whose text matches, so duplicate names resolve to the earliest one.
    TreeNode child(TreeNode parent, const std::string& text) const
    {
        for (const TreeNode node : Children(parent)) {
            if (at(node).text == text)
                return node;
        }
        return TreeNode::None;
    }

    // Nodes in tree order; shownOnly: only those whose parents are expanded.
    std::vector<TreeNode> preorder(bool shownOnly) const
    {
        std::vector<TreeNode> result;
        // Top nodes and children are pushed in reverse so that the first of each is popped first,
        // giving top-to-bottom order. When shownOnly is true, children of collapsed nodes are
        // skipped.
        std::vector<TreeNode> pending(m_top.rbegin(), m_top.rend());
        while (!pending.empty()) {
            const TreeNode node = pending.back();
            pending.pop_back();
            result.push_back(node);
            if (!shownOnly || at(node).expanded)
                pending.insert(pending.end(), at(node).children.rbegin(), at(node).children.rend());
        }
        return result;
    }

    // Erases the whole subtree. A removed selection becomes None without a TreeChange, because
    // remove() has already told the rules via NodesRemoving.
    void erase(TreeNode node)
    {
        for (const TreeNode below : at(node).children)
            erase(below);
        if (m_selected == node)
            m_selected = TreeNode::None;
        m_nodes.erase(node);
    }

    std::map<TreeNode, Node> m_nodes;
    std::vector<TreeNode> m_top;
    TreeNode m_selected = TreeNode::None;
    bool m_enabled = true;
    // Handles start at 1 and only grow.
    std::uintptr_t m_next = 1;
};

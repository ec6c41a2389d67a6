#pragma once

#include "win32/GdiOwners.h"

#include "forms/NetworkBrowserRules.h"
#include "forms/NetworkBrowserView.h"
#include "forms/NetworkEnumeration.h"

#include "platform/Win32.h"

#include <commctrl.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace tollmere::win32 {

class Win32Dispatcher;

// The image list's owner.
struct ImageListDestroy {
    void operator()(HIMAGELIST list) const { ImageList_Destroy(list); }
};
using UniqueImageList = std::unique_ptr<std::remove_pointer_t<HIMAGELIST>, ImageListDestroy>;

// The four 16 x 16 images of the network tree from the program's resources,
// for images and state images alike; null when they cannot be decoded.
UniqueImageList LoadNetworkImages();

// A tree of the network in two levels, domains and workgroups at the top and
// their computers below, over the common controls' tree view: the top level by
// Browse, a domain's computers when it is first expanded. One computer is
// picked by selecting it, or (bMultiSelect) several by ticking their check
// boxes, drawn as state images.
//
// What the tree does lives in its rules (NetworkBrowserRules); this object
// keeps the control, hands its events to the rules and acts on their view.
// The tree's notifications reach it through its parent, which it subclasses.
// The object owns its window: destroying it destroys the window, and a window
// destroyed with its parent stops a running enumeration without events.
class TNetworkBrowser final : private forms::NetworkBrowserView
{
public:
    using TNetworkBrowseOnAction = std::function<void(TNetworkBrowser& Sender)>;

    TNetworkBrowser(HWND parent, int id, const RECT& bounds);
    ~TNetworkBrowser();

    TNetworkBrowser(const TNetworkBrowser&) = delete;
    TNetworkBrowser& operator=(const TNetworkBrowser&) = delete;

    HWND Handle() const { return m_window; }
    forms::NetworkBrowserRules& Rules() { return m_rules; }
    // How browse threads reach this tree; they may hold it after the tree is gone.
    const std::shared_ptr<Win32Dispatcher>& dispatcher() const { return m_dispatcher; }

    bool bMultiSelect() const { return m_rules.bMultiSelect(); }
    void SetbMultiSelect(bool value) { m_rules.SetbMultiSelect(value); }
    int iComputerCount() const { return m_rules.iComputerCount(); }
    void SetEnumeration(forms::NetworkEnumeration enumeration) { m_rules.SetEnumeration(std::move(enumeration)); }
    bool isBrowsing() const { return m_rules.isBrowsing(); }

    void Browse() { m_rules.Browse(); }
    void BrowseDomain(HTREEITEM Node) { m_rules.BrowseDomain(toNode(Node)); }
    void StopBrowsing() { m_rules.StopBrowsing(); }
    void ShowBusyLook() { m_rules.ShowBusyLook(); }
    void ShowIdleLook() { m_rules.ShowIdleLook(); }
    void ToggleSelected() { m_rules.ToggleSelected(); }

    // The image list for images and state images; the tree keeps it.
    void SetImages(UniqueImageList images);

    TNetworkBrowseOnAction OnBegin;
    TNetworkBrowseOnAction OnEnd;

    // Handlers, reached from the control's messages and notifications.
    void TreeExpanding(HTREEITEM Node, bool& AllowExpansion) { m_rules.TreeExpanding(toNode(Node), AllowExpansion); }
    void TreeMouseDown(forms::MouseButton Button, forms::ShiftState Shift, int X, int Y)
    {
        m_rules.TreeMouseDown(Button, Shift, X, Y);
    }
    // True when the rules took the press: the control must not expand or collapse.
    bool TreeDoubleClick(forms::MouseButton Button, forms::ShiftState Shift, int X, int Y)
    {
        return m_rules.TreeDoubleClick(Button, Shift, X, Y);
    }
    void TreeKeyPress(char& Key) { m_rules.TreeKeyPress(Key); }
    void TreeChange(HTREEITEM Node) { m_rules.TreeChange(toNode(Node)); }

    static forms::TreeNode toNode(HTREEITEM item)
    {
        return static_cast<forms::TreeNode>(reinterpret_cast<std::uintptr_t>(item));
    }
    static HTREEITEM toItem(forms::TreeNode node)
    {
        return reinterpret_cast<HTREEITEM>(static_cast<std::uintptr_t>(node));
    }

    // The tree's TVIS_STATEIMAGEMASK index as the rules count: -1 for none.
    int StateIndex(HTREEITEM Node) const { return StateIndex(toNode(Node)); }
    int ImageIndex(HTREEITEM Node) const;
    bool HasChildren(HTREEITEM Node) const { return HasChildren(toNode(Node)); }
    std::string Text(HTREEITEM Node) const { return Text(toNode(Node)); }

private:
    // The view the rules act on.
    void AddNodes(forms::TreeNode Parent, const std::vector<forms::NewTreeNode>& Nodes) override;
    void RemoveAllNodes() override;
    std::string Text(forms::TreeNode Node) const override;
    forms::TreeNode Parent(forms::TreeNode Node) const override;
    std::vector<forms::TreeNode> Children(forms::TreeNode Node) const override;
    int StateIndex(forms::TreeNode Node) const override;
    void SetStateIndex(forms::TreeNode Node, int Index) override;
    bool HasChildren(forms::TreeNode Node) const override;
    void SetHasChildren(forms::TreeNode Node, bool HasChildren) override;
    void ExpandAll(forms::TreeNode Node) override;
    forms::TreeNode Selected() const override;
    forms::TreeNode NodeAt(int Y) const override;
    int Indent() const override;
    int HorizontalOffset() const override;
    void SetCursor(forms::TreeCursor Cursor) override;
    void SetColour(forms::SystemColour Colour) override;
    void SetEnabled(bool Enabled) override;
    bool Enabled() const override;
    void SetFontColour(forms::SystemColour Colour) override;
    void FireOnBegin() override;
    void FireOnEnd() override;

    static LRESULT CALLBACK
    treeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR self);
    static LRESULT CALLBACK
    parentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR self);
    LRESULT handleTree(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handleParent(HWND parent, UINT message, WPARAM wParam, LPARAM lParam);
    bool notify(const NMHDR& header, LRESULT& result);
    void mousePress(forms::MouseButton button, WPARAM wParam, LPARAM lParam);
    LRESULT deleteItem(HTREEITEM item);
    void windowGoing();

    std::shared_ptr<Win32Dispatcher> m_dispatcher;
    HWND m_window = nullptr;
    HWND m_parent = nullptr;
    UniqueImageList m_images;
    forms::TreeCursor m_cursor = forms::TreeCursor::Arrow;
    // Set from the window's destruction on: a load it stops tells no one.
    bool m_going = false;
    // Between the start and the first end of a label edit.
    bool m_editing = false;
    // Set while nodes go: the selection the control moves meanwhile is reported once they are gone.
    bool m_removing = false;
    // Disabling a focused tree moves its focus on; it comes back when the
    // tree is enabled again, unless the user has moved it meanwhile.
    bool m_hadFocus = false;
    HWND m_focusMovedTo = nullptr;
    forms::NetworkBrowserRules m_rules;
};

} // namespace tollmere::win32

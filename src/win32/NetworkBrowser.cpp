/*
 * Puts a Win32 tree-view control behind NetworkBrowserRules as its view. Rules read and change
 * nodes through the methods below, while the tree's and its parent's messages come through two
 * window subclasses and go to handlers such as TreeMouseDown, TreeChange and TreeExpanding. The
 * constructor creates the tree and installs both subclasses. WM_DESTROY or the destructor runs
 * windowGoing, which happens once: it drops the listeners, stops browsing and closes the
 * dispatcher. WM_NCDESTROY then removes both subclasses and clears m_window, and later code tests
 * that before touching the tree. The flags m_removing and m_editing carry state between deleteItem
 * or a label edit and the notifications the control sends during it.
 */
#include "win32/NetworkBrowser.h"

#include "win32/Module.h"
#include "win32/Pictures.h"
#include "win32/Resources.h"
#include "win32/SystemColours.h"
#include "win32/Win32Dispatcher.h"

#include "forms/Keys.h"

#include <cstring>

namespace tollmere::win32 {

namespace {

using forms::MouseButton;
using forms::NewTreeNode;
using forms::ShiftState;
using forms::TreeNode;

// Set on the tree at creation and again after the image lists, so the indent stays the same
// whatever the images' width.
constexpr int kIndent = 19;
constexpr int kImageSize = forms::NetworkBrowserRules::kImageSize;
// TVS_EDITLABELS is what brings the label-edit notifications handled in notify.
constexpr DWORD kTreeStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT
                             | TVS_EDITLABELS | TVS_SHOWSELALWAYS;
// More nodes than this are added with the control's drawing off.
constexpr std::size_t kQuietBatch = 16;

// Win32 state image n is image n of the state list; index 0 draws none.
UINT stateBits(int index)
{
    // The index goes into the item's state bits 12 to 15, e.g. index 2 gives 0x2000. Zero or
    // negative clears them.
    return INDEXTOSTATEIMAGEMASK(index > 0 ? index : 0);
}

ShiftState shiftOf(WPARAM keys)
{
    unsigned shift = 0;
    if ((keys & MK_SHIFT) != 0)
        shift |= static_cast<unsigned>(ShiftState::Shift);
    // The mouse's key flags carry no Alt bit, so Alt is read from the keyboard; a negative state
    // means the key is down.
    if (GetKeyState(VK_MENU) < 0)
        shift |= static_cast<unsigned>(ShiftState::Alt);
    if ((keys & MK_CONTROL) != 0)
        shift |= static_cast<unsigned>(ShiftState::Ctrl);
    return static_cast<ShiftState>(shift);
}

POINT pointOf(LPARAM lParam)
{
    // Through short so that coordinates left or above the window stay negative: a low word of
    // 0xFFFF gives -1, not 65535.
    return {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

} // namespace

UniqueImageList LoadNetworkImages()
{
    const UniqueBitmap strip = DecodePictureResource(thisModule(), IDR_NETWORK_IMAGES);
    const SIZE size = BitmapSize(strip.get());
    // The strip must be exactly one image high and at least one image wide, or no list is made at
    // all.
    if (!strip || size.cy != kImageSize || size.cx < kImageSize)
        return {};
    // The image list draws 32-bit images with premultiplied alpha.
    DIBSECTION section {};
    // Only for a DIB section whose bits can be reached; otherwise the strip is added as it stands.
    if (GetObjectA(strip.get(), sizeof(section), &section) == sizeof(section) && section.dsBm.bmBits != nullptr) {
        auto* pixel = static_cast<BYTE*>(section.dsBm.bmBits);
        // Each pixel is four bytes with alpha last: each colour is scaled by alpha/255, e.g. 200
        // with alpha 128 becomes 25600/255 = 100.
        for (LONG i = 0; i < size.cx * size.cy; ++i, pixel += 4) {
            for (int channel = 0; channel < 3; ++channel)
                pixel[channel] = static_cast<BYTE>(pixel[channel] * pixel[3] / 255);
        }
        // Flushes GDI's batched work so the rewritten bits are settled before the strip is added.
        GdiFlush();
    }
    // Room for as many images as whole widths fit in the strip. ImageList_Add cuts the strip into
    // images of kImageSize width. A failed create returns the empty list as it is.
    UniqueImageList list(ImageList_Create(kImageSize, kImageSize, ILC_COLOR32, size.cx / kImageSize, 0));
    if (list && ImageList_Add(list.get(), strip.get(), nullptr) < 0)
        return {};
    return list;
}

TNetworkBrowser::TNetworkBrowser(HWND parent, int id, const RECT& bounds)
    : m_dispatcher(Win32Dispatcher::create())
    , m_parent(parent)
    , m_rules(*this, m_dispatcher)
{
    // A child with id as its control id, so its notifications reach the parent as WM_NOTIFY, which
    // parentProc catches.
    m_window = CreateWindowExA(WS_EX_CLIENTEDGE,
                               WC_TREEVIEWA,
                               "",
                               kTreeStyle,
                               bounds.left,
                               bounds.top,
                               bounds.right - bounds.left,
                               bounds.bottom - bounds.top,
                               parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                               thisModule(),
                               nullptr);
    // With no window, no subclass is installed and m_window stays null.
    if (m_window == nullptr)
        return;
    SendMessageA(m_window, TVM_SETINDENT, kIndent, 0);
    // The tree's subclass id is 1. The parent's is this object's address, so each browser on one
    // parent keeps its own entry, and treeProc removes exactly it.
    SetWindowSubclass(m_window, &TNetworkBrowser::treeProc, 1, reinterpret_cast<DWORD_PTR>(this));
    SetWindowSubclass(
        m_parent, &TNetworkBrowser::parentProc, reinterpret_cast<UINT_PTR>(this), reinterpret_cast<DWORD_PTR>(this));
}

TNetworkBrowser::~TNetworkBrowser()
{
    // Destroying the window sends WM_DESTROY, which runs windowGoing, and WM_NCDESTROY, which
    // removes the subclasses. The call below then returns at once, or does the work itself if no
    // window was made.
    if (m_window != nullptr)
        DestroyWindow(m_window);
    windowGoing();
}

// Whoever listens may be half destroyed already: the load stops silently.
void TNetworkBrowser::windowGoing()
{
    // Reached from WM_DESTROY and from the destructor; only the first call acts.
    if (m_going)
        return;
    m_going = true;
    m_hadFocus = false; // no focus goes back to a window on its way out
    // The listeners are cleared before StopBrowsing, so nothing the stop fires reaches them.
    OnBegin = nullptr;
    OnEnd = nullptr;
    m_rules.StopBrowsing();
    m_dispatcher->close();
}

void TNetworkBrowser::SetImages(UniqueImageList images)
{
    // The object keeps the list; the tree only draws from it.
    m_images = std::move(images);
    // One list serves as both the normal and the state list, so state index n draws the same strip
    // image as image n.
    SendMessageA(m_window, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(m_images.get()));
    SendMessageA(m_window, TVM_SETIMAGELIST, TVSIL_STATE, reinterpret_cast<LPARAM>(m_images.get()));
    // Setting the lists may widen the indent to the images; the tree keeps its own.
    SendMessageA(m_window, TVM_SETINDENT, kIndent, 0);
}

int TNetworkBrowser::ImageIndex(HTREEITEM Node) const
{
    TVITEMA item {};
    item.mask = TVIF_HANDLE | TVIF_IMAGE;
    item.hItem = Node;
    // -1 when the item can't be read.
    return SendMessageA(m_window, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)) ? item.iImage : -1;
}

// ---------------------------------------------------------------- the view

void TNetworkBrowser::AddNodes(TreeNode Parent, const std::vector<NewTreeNode>& Nodes)
{
    // Thousands of computers: one repaint for all, not one per node.
    const bool quiet = Nodes.size() > kQuietBatch;
    // E.g. 17 nodes are added quietly and 16 are not.
    if (quiet)
        SendMessageA(m_window, WM_SETREDRAW, FALSE, 0);
    for (const NewTreeNode& node : Nodes) {
        TVINSERTSTRUCTA insert {};
        // TreeNode::None puts the node at the top level.
        insert.hParent = Parent == TreeNode::None ? TVI_ROOT : toItem(Parent);
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE | TVIF_CHILDREN;
        insert.item.pszText = const_cast<char*>(node.Text.c_str()); // only read
        insert.item.iImage = node.ImageIndex;
        insert.item.iSelectedImage = node.ImageIndex;
        insert.item.state = stateBits(node.StateIndex);
        insert.item.stateMask = TVIS_STATEIMAGEMASK;
        // A nonzero count shows an expand button before any child has been added; HasChildren
        // reads this flag back.
        insert.item.cChildren = node.HasChildren ? 1 : 0;
        SendMessageA(m_window, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert));
    }
    if (quiet) {
        SendMessageA(m_window, WM_SETREDRAW, TRUE, 0);
        // Turning drawing back on does not repaint what changed while it was off, so the whole
        // tree is invalidated.
        InvalidateRect(m_window, nullptr, TRUE);
    }
}

void TNetworkBrowser::RemoveAllNodes()
{
    // Sent to the tree itself, so it passes through treeProc into deleteItem like any other
    // removal.
    SendMessageA(m_window, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
}

std::string TNetworkBrowser::Text(TreeNode Node) const
{
    // Starts at 256 characters and grows fourfold while the text fills the buffer, e.g. 300
    // characters: 256 is full (255 + 1 is not less than 256), so 1024 is tried and 301 < 1024
    // returns.
    std::string text(256, '\0');
    for (;;) {
        TVITEMA item {};
        item.mask = TVIF_HANDLE | TVIF_TEXT;
        item.hItem = toItem(Node);
        item.pszText = text.data();
        item.cchTextMax = static_cast<int>(text.size());
        if (!SendMessageA(m_window, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)))
            return {};
        // The control may hand back its own buffer instead of filling ours.
        const char* got = item.pszText != nullptr ? item.pszText : "";
        const std::size_t length = strnlen(got, text.size());
        // The size runs 256, 1024, 4096, 16384, 65536; at 65536 what was read is returned even if
        // full.
        if (length + 1 < text.size() || text.size() >= 65536)
            return std::string(got, length);
        text.assign(text.size() * 4, '\0');
    }
}

TreeNode TNetworkBrowser::Parent(TreeNode Node) const
{
    return toNode(TreeView_GetParent(m_window, toItem(Node)));
}

std::vector<TreeNode> TNetworkBrowser::Children(TreeNode Node) const
{
    std::vector<TreeNode> children;
    // None lists the top-level nodes.
    HTREEITEM child = Node == TreeNode::None ? TreeView_GetRoot(m_window) : TreeView_GetChild(m_window, toItem(Node));
    for (; child != nullptr; child = TreeView_GetNextSibling(m_window, child))
        children.push_back(toNode(child));
    return children;
}

int TNetworkBrowser::StateIndex(TreeNode Node) const
{
    const UINT state = TreeView_GetItemState(m_window, toItem(Node), TVIS_STATEIMAGEMASK);
    // Bits 12 to 15 hold the state image index; 0 means none and maps to kNoStateImage.
    const int index = static_cast<int>((state & TVIS_STATEIMAGEMASK) >> 12);
    return index > 0 ? index : forms::NetworkBrowserRules::kNoStateImage;
}

void TNetworkBrowser::SetStateIndex(TreeNode Node, int Index)
{
    TreeView_SetItemState(m_window, toItem(Node), stateBits(Index), TVIS_STATEIMAGEMASK);
}

bool TNetworkBrowser::HasChildren(TreeNode Node) const
{
    // A real child counts, and so does the button flag set by AddNodes or SetHasChildren.
    if (TreeView_GetChild(m_window, toItem(Node)) != nullptr)
        return true;
    TVITEMA item {};
    item.mask = TVIF_HANDLE | TVIF_CHILDREN;
    item.hItem = toItem(Node);
    return SendMessageA(m_window, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)) && item.cChildren != 0;
}

void TNetworkBrowser::SetHasChildren(TreeNode Node, bool HasChildren)
{
    TVITEMA item {};
    item.mask = TVIF_HANDLE | TVIF_CHILDREN;
    item.hItem = toItem(Node);
    item.cChildren = HasChildren ? 1 : 0;
    SendMessageA(m_window, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
}

void TNetworkBrowser::ExpandAll(TreeNode Node)
{
    // Depth first with an explicit stack rather than recursion.
    std::vector<HTREEITEM> pending {toItem(Node)};
    while (!pending.empty()) {
        const HTREEITEM item = pending.back();
        pending.pop_back();
        // Only items that already hold children are expanded; a node with just the button flag is
        // left as it is.
        if (TreeView_GetChild(m_window, item) == nullptr)
            continue;
        // Expanding notifies the parent, which runs TreeExpanding; children are listed after it,
        // so any it added are expanded too.
        TreeView_Expand(m_window, item, TVE_EXPAND);
        for (HTREEITEM child = TreeView_GetChild(m_window, item); child != nullptr;
             child = TreeView_GetNextSibling(m_window, child))
            pending.push_back(child);
    }
}

TreeNode TNetworkBrowser::Selected() const
{
    return toNode(TreeView_GetSelection(m_window));
}

// The row under Y, wherever the press was across it.
TreeNode TNetworkBrowser::NodeAt(int Y) const
{
    // Walks the visible rows from the top. Only Y is compared, since each row's rectangle is taken
    // across the whole width.
    for (HTREEITEM item = TreeView_GetFirstVisible(m_window); item != nullptr;
         item = TreeView_GetNextVisible(m_window, item)) {
        RECT row {};
        if (!TreeView_GetItemRect(m_window, item, &row, FALSE))
            break;
        // Rows run downwards, so once Y is above a row, no later row holds it.
        if (Y < row.top)
            break;
        if (Y < row.bottom)
            return toNode(item);
    }
    return TreeNode::None;
}

int TNetworkBrowser::Indent() const
{
    return static_cast<int>(SendMessageA(m_window, TVM_GETINDENT, 0, 0));
}

int TNetworkBrowser::HorizontalOffset() const
{
    // Without a horizontal scroll bar there is nothing scrolled.
    if ((GetWindowLongPtrA(m_window, GWL_STYLE) & WS_HSCROLL) == 0)
        return 0;
    SCROLLINFO scroll {};
    scroll.cbSize = sizeof(scroll);
    scroll.fMask = SIF_POS;
    return GetScrollInfo(m_window, SB_HORZ, &scroll) ? scroll.nPos : 0;
}

void TNetworkBrowser::SetCursor(forms::TreeCursor Cursor)
{
    // Kept for WM_SETCURSOR in treeProc and parentProc, which show it when the mouse moves later.
    m_cursor = Cursor;
    // Shown at once when the mouse is over the tree; otherwise when it comes.
    POINT at {};
    RECT area {};
    if (GetCursorPos(&at) && GetWindowRect(m_window, &area) && PtInRect(&area, at) && IsWindowVisible(m_window))
        ::SetCursor(LoadCursorA(nullptr, Cursor == forms::TreeCursor::HourGlass ? IDC_WAIT : IDC_ARROW));
}

void TNetworkBrowser::SetColour(forms::SystemColour Colour)
{
    SendMessageA(m_window, TVM_SETBKCOLOR, 0, static_cast<LPARAM>(systemColour(Colour)));
}

void TNetworkBrowser::SetEnabled(bool Enabled)
{
    const bool enabled = IsWindowEnabled(m_window) != FALSE;
    if (!Enabled && enabled) {
        // A disabled control with the focus would leave the keyboard nowhere.
        m_hadFocus = GetFocus() == m_window;
        if (m_hadFocus) {
            const HWND root = GetAncestor(m_window, GA_ROOT);
            const HWND next = GetNextDlgTabItem(root, m_window, FALSE);
            ::SetFocus(next != nullptr && next != m_window ? next : root);
            m_focusMovedTo = GetFocus();
        }
        EnableWindow(m_window, FALSE);
        return;
    }
    if (Enabled && !enabled) {
        EnableWindow(m_window, TRUE);
        // The focus comes back only if it still sits where it was moved, so a field chosen in the
        // meantime keeps it.
        if (m_hadFocus && GetFocus() == m_focusMovedTo)
            ::SetFocus(m_window);
        m_hadFocus = false;
        m_focusMovedTo = nullptr;
    }
}

bool TNetworkBrowser::Enabled() const
{
    return IsWindowEnabled(m_window) != FALSE;
}

void TNetworkBrowser::SetFontColour(forms::SystemColour Colour)
{
    SendMessageA(m_window, TVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(systemColour(Colour)));
}

void TNetworkBrowser::FireOnBegin()
{
    // With no listener set, nothing happens.
    if (OnBegin)
        OnBegin(*this);
}

void TNetworkBrowser::FireOnEnd()
{
    if (OnEnd)
        OnEnd(*this);
}

// ---------------------------------------------------------------- messages

LRESULT CALLBACK
TNetworkBrowser::treeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self)
{
    auto* tree = reinterpret_cast<TNetworkBrowser*>(self);
    // The last message the tree gets: both subclasses go, and a null m_window tells later code
    // that the tree is gone.
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(window, &TNetworkBrowser::treeProc, 1);
        if (tree->m_parent != nullptr)
            RemoveWindowSubclass(tree->m_parent, &TNetworkBrowser::parentProc, reinterpret_cast<UINT_PTR>(tree));
        tree->m_window = nullptr;
        return DefSubclassProc(window, message, wParam, lParam);
    }
    try {
        return tree->handleTree(message, wParam, lParam);
    } catch (...) {
        // Nothing may unwind through the system's message dispatch.
        return 0;
    }
}

LRESULT TNetworkBrowser::handleTree(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN:
        // mousePress hands the press to the control itself, so the message ends here.
        mousePress(MouseButton::Left, wParam, lParam);
        return 0;
    case WM_RBUTTONDOWN:
        mousePress(MouseButton::Right, wParam, lParam);
        return 0;
    case WM_MBUTTONDOWN:
        mousePress(MouseButton::Middle, wParam, lParam);
        return 0;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK: {
        const MouseButton button = message == WM_LBUTTONDBLCLK   ? MouseButton::Left
                                   : message == WM_RBUTTONDBLCLK ? MouseButton::Right
                                                                 : MouseButton::Middle;
        const POINT at = pointOf(lParam);
        // A double-click the handler takes is swallowed; otherwise the control handles it as
        // usual.
        if (TreeDoubleClick(button, shiftOf(wParam), at.x, at.y))
            return 0;
        break;
    }
    case WM_CHAR: {
        char Key = static_cast<char>(wParam);
        // The handler may change the key or set it to kNoKey, which swallows it; a changed key
        // reaches the control instead.
        TreeKeyPress(Key);
        if (Key == forms::kNoKey)
            return 0;
        wParam = static_cast<unsigned char>(Key);
        break;
    }
    case TVM_DELETEITEM:
        // Every removal, from RemoveAllNodes or from anyone else, goes through deleteItem.
        return deleteItem(reinterpret_cast<HTREEITEM>(lParam));
    case WM_SETCURSOR:
        // The hourglass is shown only over the client area; borders and scroll bars keep their own
        // cursors.
        if (LOWORD(lParam) == HTCLIENT && m_cursor == forms::TreeCursor::HourGlass) {
            ::SetCursor(LoadCursorA(nullptr, IDC_WAIT));
            return TRUE;
        }
        break;
    case WM_DESTROY:
        // Runs before WM_NCDESTROY, while the rules can still read the tree.
        windowGoing();
        break;
    default:
        break;
    }
    return DefSubclassProc(m_window, message, wParam, lParam);
}

// The control selects a node when its label or image is pressed; its check
// box selects it too, so the rules find the pressed node selected.
void TNetworkBrowser::mousePress(MouseButton button, WPARAM wParam, LPARAM lParam)
{
    // Tested before the control handles the press, so the point is matched against the tree as it
    // was when pressed.
    const POINT at = pointOf(lParam);
    TVHITTESTINFO hit {};
    hit.pt = at;
    SendMessageA(m_window, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    const UINT message = button == MouseButton::Left    ? WM_LBUTTONDOWN
                         : button == MouseButton::Right ? WM_RBUTTONDOWN
                                                        : WM_MBUTTONDOWN;
    DefSubclassProc(m_window, message, wParam, lParam);
    // The window may have been destroyed while the control handled the press.
    if (m_window == nullptr)
        return;
    // A press on a node's check box doesn't select it by itself, so it is selected here before the
    // handler runs.
    if (button == MouseButton::Left && hit.hItem != nullptr && (hit.flags & TVHT_ONITEMSTATEICON) != 0
        && TreeView_GetSelection(m_window) != hit.hItem)
        TreeView_SelectItem(m_window, hit.hItem);
    TreeMouseDown(button, shiftOf(wParam), at.x, at.y);
}

// Whoever removes nodes, the rules hear of them first. The control moves the
// selection off going nodes on the way; only where it ends is a change.
LRESULT TNetworkBrowser::deleteItem(HTREEITEM item)
{
    // A null or TVI_ROOT item means the whole tree; the rules are then told of its top-level
    // nodes.
    const bool all = item == nullptr || item == TVI_ROOT;
    if (all)
        m_rules.NodesRemoving(Children(TreeNode::None));
    else
        m_rules.NodesRemoving({toNode(item)});
    const HTREEITEM before = TreeView_GetSelection(m_window);
    // Keeps TVN_SELCHANGED from reaching TreeChange while the control moves the selection off each
    // going node.
    m_removing = true;
    const LRESULT deleted = DefSubclassProc(m_window, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item));
    m_removing = false;
    const HTREEITEM after = TreeView_GetSelection(m_window);
    // TreeChange runs at most once, and only when the selection ends on another node; an empty
    // tree fires nothing.
    if (after != nullptr && after != before)
        TreeChange(after);
    return deleted;
}

LRESULT CALLBACK
TNetworkBrowser::parentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self)
{
    try {
        // As in treeProc, no exception may unwind into the system's dispatch.
        return reinterpret_cast<TNetworkBrowser*>(self)->handleParent(window, message, wParam, lParam);
    } catch (...) {
        return 0;
    }
}

LRESULT TNetworkBrowser::handleParent(HWND parent, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        LRESULT result = 0;
        // Only this tree's notifications, and only while it exists; those from other children of
        // the parent pass on.
        if (header != nullptr && header->hwndFrom == m_window && m_window != nullptr && notify(*header, result))
            return result;
        break;
    }
    case WM_SETCURSOR: {
        // A disabled tree gets no mouse messages: its parent shows its cursor.
        POINT at {};
        RECT area {};
        // Over the tree's screen area, even while it is disabled.
        if (LOWORD(lParam) == HTCLIENT && m_cursor == forms::TreeCursor::HourGlass && m_window != nullptr
            && GetCursorPos(&at) && GetWindowRect(m_window, &area) && PtInRect(&area, at)) {
            ::SetCursor(LoadCursorA(nullptr, IDC_WAIT));
            return TRUE;
        }
        break;
    }
    default:
        break;
    }
    return DefSubclassProc(parent, message, wParam, lParam);
}

bool TNetworkBrowser::notify(const NMHDR& header, LRESULT& result)
{
    switch (header.code) {
    case TVN_ITEMEXPANDINGA:
    case TVN_ITEMEXPANDINGW: {
        // The ANSI and wide forms differ only in text pointers, so action and itemNew read the
        // same from either.
        const auto& change = reinterpret_cast<const NMTREEVIEWA&>(header);
        // Collapsing is left to the control unreported.
        if ((change.action & TVE_EXPAND) == 0)
            return false;
        bool AllowExpansion = true;
        TreeExpanding(change.itemNew.hItem, AllowExpansion);
        // TRUE tells the control not to expand.
        result = AllowExpansion ? FALSE : TRUE;
        return true;
    }
    case TVN_SELCHANGEDA:
    case TVN_SELCHANGEDW:
        // During deleteItem the change is reported once, afterwards.
        if (!m_removing)
            TreeChange(reinterpret_cast<const NMTREEVIEWA&>(header).itemNew.hItem);
        result = 0;
        return true;
    case TVN_BEGINLABELEDITA:
    case TVN_BEGINLABELEDITW:
        m_editing = true;
        result = FALSE; // labels are edited in place
        return true;
    case TVN_ENDLABELEDITA:
    case TVN_ENDLABELEDITW:
        // A null text is a cancelled edit; any other is kept. Wine ends an
        // edit twice, the second time with the text even after Escape: only
        // the first answer counts.
        result = m_editing && reinterpret_cast<const NMTVDISPINFOA&>(header).item.pszText != nullptr ? TRUE : FALSE;
        // Cleared so that a second end of the same edit answers FALSE.
        m_editing = false;
        return true;
    default:
        return false;
    }
}

} // namespace tollmere::win32

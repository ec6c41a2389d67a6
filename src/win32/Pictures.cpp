/*
 * Loads pictures from the module's resources and shows them in a child control.
 * DecodePictureResource passes the raw RCDATA bytes through a WIC stream, a decoder, the first
 * frame and a 32bpp BGRA converter, ending in a top-down DIB section. Each COM object is released
 * by ComPtr when the function returns, whether it succeeds or any step fails. PictureBox keeps a
 * bitmap and reads its transparent colour once, from the bottom-left pixel, when it is built. It
 * paints the bitmap stretched over its client area, and a left press captures the mouse so that a
 * release inside reports STN_CLICKED to the parent.
 */
#include "win32/Pictures.h"

#include "win32/Module.h"
#include "win32/WindowClass.h"
#include "win32/WindowObject.h"

#include <wincodec.h>

#include <memory>

namespace tollmere::win32 {

namespace {

constexpr const char* kWindowClass = "TollmerePicture";

// Owner for a COM interface pointer: releases the one reference that the creating call handed out.
struct ComRelease {
    void operator()(IUnknown* object) const { object->Release(); }
};
template <class Interface>
using ComPtr = std::unique_ptr<Interface, ComRelease>;

// The bytes of an RCDATA resource; they live as long as the module.
bool resourceBytes(HINSTANCE module, int id, const BYTE*& data, DWORD& size)
{
    // Returns false when the resource is absent, cannot be loaded, or is empty; data and size are
    // only meaningful on true.
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(10)); // RT_RCDATA
    if (found == nullptr)
        return false;
    HGLOBAL loaded = LoadResource(module, found);
    if (loaded == nullptr)
        return false;
    data = static_cast<const BYTE*>(LockResource(loaded));
    size = SizeofResource(module, found);
    return data != nullptr && size > 0;
}

} // namespace

UniqueBitmap DecodePictureResource(HINSTANCE module, int id)
{
    const BYTE* data = nullptr;
    DWORD size = 0;
    if (!resourceBytes(module, id, data, size))
        return {};

    IWICImagingFactory* rawFactory = nullptr;
    // Without COM initialised on this thread the creation fails and the result is null.
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&rawFactory))))
        return {};
    const ComPtr<IWICImagingFactory> factory(rawFactory);

    IWICStream* rawStream = nullptr;
    if (FAILED(factory->CreateStream(&rawStream)))
        return {};
    const ComPtr<IWICStream> stream(rawStream);
    // WIC only reads the bytes; it wants them writable in its signature.
    if (FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(data), size)))
        return {};

    IWICBitmapDecoder* rawDecoder = nullptr;
    // With no vendor GUID, WIC picks the decoder from the bytes themselves, so the resource may be
    // in any format it knows.
    if (FAILED(factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, &rawDecoder)))
        return {};
    const ComPtr<IWICBitmapDecoder> decoder(rawDecoder);
    IWICBitmapFrameDecode* rawFrame = nullptr;
    // Only frame 0 is used; further frames of a multi-frame image are ignored.
    if (FAILED(decoder->GetFrame(0, &rawFrame)))
        return {};
    const ComPtr<IWICBitmapFrameDecode> frame(rawFrame);

    IWICFormatConverter* rawConverter = nullptr;
    if (FAILED(factory->CreateFormatConverter(&rawConverter)))
        return {};
    const ComPtr<IWICFormatConverter> converter(rawConverter);
    // Any source pixel format becomes 32-bit BGRA, matching the 32-bit BI_RGB DIB below, so rows
    // copy straight across with no palette.
    if (FAILED(converter->Initialize(frame.get(),
                                     GUID_WICPixelFormat32bppBGRA,
                                     WICBitmapDitherTypeNone,
                                     nullptr,
                                     0.0,
                                     WICBitmapPaletteTypeCustom)))
        return {};

    UINT width = 0;
    UINT height = 0;
    // Empty pictures are refused, and the 16384 bound keeps the copy size within a UINT: at most
    // 16384 × 4 = 65536 bytes a row times 16384 rows is 2^30.
    if (FAILED(converter->GetSize(&width, &height)) || width == 0 || height == 0 || width > 16384 || height > 16384)
        return {};
    BITMAPINFO format {};
    format.bmiHeader.biSize = sizeof(format.bmiHeader);
    format.bmiHeader.biWidth = static_cast<LONG>(width);
    format.bmiHeader.biHeight = -static_cast<LONG>(height); // top-down, as WIC delivers rows
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // The DIB section exposes its pixel memory through bits, which CopyPixels fills directly
    // below.
    UniqueBitmap bitmap(CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap || bits == nullptr)
        return {};
    // At 32 bits a pixel, DIB rows are already DWORD-aligned, so the section's own stride is width
    // × 4; for example, 100 pixels wide gives 400-byte rows and a 400 × height copy.
    const UINT stride = width * 4;
    if (FAILED(converter->CopyPixels(nullptr, stride, stride * height, static_cast<BYTE*>(bits))))
        return {};
    GdiFlush();
    return bitmap;
}

UniqueBitmap LoadBitmapResource(HINSTANCE module, int id)
{
    // LR_CREATEDIBSECTION keeps the stored colour format instead of converting to the display's;
    // the result is null when the resource is missing.
    return UniqueBitmap(
        static_cast<HBITMAP>(LoadImageA(module, MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
}

SIZE BitmapSize(HBITMAP bitmap)
{
    BITMAP info {};
    // A null or unreadable handle gives a zero SIZE, which callers test as no picture.
    if (bitmap == nullptr || GetObjectA(bitmap, sizeof(info), &info) == 0)
        return {};
    return {info.bmWidth, info.bmHeight};
}

COLORREF BottomLeftColour(HBITMAP bitmap)
{
    const SIZE size = BitmapSize(bitmap);
    // An empty bitmap gives CLR_INVALID.
    if (size.cx <= 0 || size.cy <= 0)
        return CLR_INVALID;
    // GetPixel reads through a DC, so the bitmap is selected into a memory DC just for this one
    // read of the last row.
    const UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
    const Selection selected(dc.get(), bitmap);
    return GetPixel(dc.get(), 0, size.cy - 1);
}

PictureBox::PictureBox(HWND parent, int id, const RECT& bounds, UniqueBitmap picture, bool transparent)
    : m_picture(std::move(picture))
    , m_transparent(transparent)
{
    registerWindowClass({kWindowClass, &objectWindowProc<PictureBox>});
    // Read once here: no member replaces the bitmap afterwards, so every paint uses this colour.
    if (m_transparent)
        m_transparentColour = BottomLeftColour(m_picture.get());
    // The object pointer is passed as the creation parameter to objectWindowProc<PictureBox>; the
    // return value is not used, so m_window is set only by that route.
    CreateWindowExA(0,
                    kWindowClass,
                    "",
                    WS_CHILD | WS_VISIBLE,
                    bounds.left,
                    bounds.top,
                    bounds.right - bounds.left,
                    bounds.bottom - bounds.top,
                    parent,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                    thisModule(),
                    this);
}

PictureBox::~PictureBox()
{
    // m_window is null when no window was attached or detachWindow has run; then there is nothing
    // to destroy.
    if (m_window != nullptr)
        DestroyWindow(m_window);
}

void PictureBox::paint(HDC target)
{
    RECT client {};
    GetClientRect(m_window, &client);
    const SIZE size = BitmapSize(m_picture.get());
    // The background is filled wherever the picture leaves gaps: transparent pixels show it, and
    // with no picture it is all that is drawn.
    if (m_transparent || size.cx <= 0) {
        // The parent's background, as it gives it to its labels.
        auto brush = reinterpret_cast<HBRUSH>(SendMessageA(GetParent(m_window),
                                                           WM_CTLCOLORSTATIC,
                                                           reinterpret_cast<WPARAM>(target),
                                                           reinterpret_cast<LPARAM>(m_window)));
        // A parent that returns no brush gets the button-face colour, the same colour panels use.
        FillRect(target, &client, brush != nullptr ? brush : GetSysColorBrush(COLOR_BTNFACE));
    }
    if (size.cx <= 0 || size.cy <= 0)
        return;
    const UniqueMemoryDc source(CreateCompatibleDC(target));
    const Selection selected(source.get(), m_picture.get());
    if (m_transparent) {
        // GdiTransparentBlt also stretches, but skips source pixels equal to m_transparentColour,
        // so the background filled above shows through them.
        GdiTransparentBlt(
            target, 0, 0, client.right, client.bottom, source.get(), 0, 0, size.cx, size.cy, m_transparentColour);
    } else {
        // HALFTONE averages source pixels when shrinking; after choosing it, the brush origin must
        // be reset, as the next call does.
        SetStretchBltMode(target, HALFTONE);
        SetBrushOrgEx(target, 0, 0, nullptr);
        StretchBlt(target, 0, 0, client.right, client.bottom, source.get(), 0, 0, size.cx, size.cy, SRCCOPY);
    }
}

LRESULT PictureBox::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT painted = 0;
    // When handleOwnPainting takes the message, its result is returned unchanged; every other
    // message goes to the switch.
    if (handleOwnPainting(
            m_window, message, wParam, [this](HDC dc) { paint(dc); }, painted)) {
        return painted;
    }
    switch (message) {
    case WM_LBUTTONDOWN:
        // Capture ensures the release is seen even if the pointer leaves the control first.
        SetCapture(m_window);
        return 0;
    case WM_LBUTTONUP: {
        // A click is a press and a release on the picture.
        const bool pressed = GetCapture() == m_window;
        ReleaseCapture();
        RECT client {};
        GetClientRect(m_window, &client);
        // Signed: a release left of or above the picture has negative coordinates.
        const POINT at {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        // A press here released outside, or a release here without a press here, sends nothing.
        if (pressed && PtInRect(&client, at))
            SendMessageA(GetParent(m_window),
                         WM_COMMAND,
                         MAKEWPARAM(GetDlgCtrlID(m_window), STN_CLICKED),
                         reinterpret_cast<LPARAM>(m_window));
        return 0;
    }
    default:
        return DefWindowProcA(m_window, message, wParam, lParam);
    }
}

} // namespace tollmere::win32

#pragma once

#include "win32/GdiOwners.h"
#include "win32/WindowObject.h"

namespace tollmere::win32 {

// A picture held in the program's resources, as a 32-bit top-down bitmap:
// a JPEG or PNG (RCDATA) decoded by the Windows Imaging Component, which
// needs COM on the calling thread. Null when it is missing or undecodable.
UniqueBitmap DecodePictureResource(HINSTANCE module, int id);

// A BMP resource (BITMAP) as it is stored.
UniqueBitmap LoadBitmapResource(HINSTANCE module, int id);

SIZE BitmapSize(HBITMAP bitmap);

// The colour of a bitmap's bottom-left pixel: the colour a picture drawn
// transparent leaves out.
COLORREF BottomLeftColour(HBITMAP bitmap);

// A picture control: draws its bitmap stretched to its size, optionally
// without the pixels of its transparent colour (then over the background its
// parent gives through WM_CTLCOLORSTATIC, as a static control does). A click
// reaches the parent as STN_CLICKED. The object owns its window and bitmap.
class PictureBox
{
public:
    PictureBox(HWND parent, int id, const RECT& bounds, UniqueBitmap picture, bool transparent);
    ~PictureBox();

    PictureBox(const PictureBox&) = delete;
    PictureBox& operator=(const PictureBox&) = delete;

    HWND Handle() const { return m_window; }
    HBITMAP Picture() const { return m_picture.get(); }

private:
    template <class T>
    friend LRESULT CALLBACK objectWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void attachWindow(HWND window) { m_window = window; }
    void detachWindow() { m_window = nullptr; }
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void paint(HDC target);

    UniqueBitmap m_picture;
    bool m_transparent;
    COLORREF m_transparentColour = 0;
    HWND m_window = nullptr;
};

} // namespace tollmere::win32

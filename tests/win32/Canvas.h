/*
 * Owns a 32-bit top-down DIB section that is selected into a memory DC. Drawing goes through dc(),
 * while at() and save() read the same memory directly through the pointer CreateDIBSection
 * returned. The bitmap and the DC are held by owning wrappers. m_bitmap is declared before m_dc,
 * so the DC is destroyed first, while the bitmap it holds still exists.
 */
#pragma once

#include "win32/GdiOwners.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace tollmere::tests {

// A 32-bit picture to draw or print windows into and read back pixel by pixel.
class Canvas
{
public:
    Canvas(int width, int height, COLORREF fill)
        : m_width(width)
        , m_height(height)
    {
        BITMAPINFO format {};
        format.bmiHeader.biSize = sizeof(format.bmiHeader);
        format.bmiHeader.biWidth = width;
        format.bmiHeader.biHeight = -height; // top-down: row y is the y-th in memory
        format.bmiHeader.biPlanes = 1;
        format.bmiHeader.biBitCount = 32;
        format.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        m_bitmap.reset(CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0));
        // The pointer stays valid only as long as m_bitmap owns the section.
        m_bits = static_cast<const std::uint32_t*>(bits);
        m_dc.reset(CreateCompatibleDC(nullptr));
        // Selecting the bitmap makes everything drawn through m_dc land in m_bits.
        SelectObject(m_dc.get(), m_bitmap.get());
        const RECT all {0, 0, width, height};
        // The stock DC brush paints in whatever colour SetDCBrushColor last set, so no brush has
        // to be created or freed.
        SetDCBrushColor(m_dc.get(), fill);
        FillRect(m_dc.get(), &all, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    }

    HDC dc() const { return m_dc.get(); }
    int width() const { return m_width; }
    int height() const { return m_height; }

    COLORREF at(int x, int y) const
    {
        // GDI may batch drawing calls; flushing first makes pending drawing visible in the memory
        // read below.
        GdiFlush();
        // Pixels are stored row by row with m_width pixels per row, e.g. (5, 1) on a canvas 79
        // wide is index 84.
        const std::uint32_t pixel
            = m_bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)];
        // Each 32-bit pixel holds blue in its low byte, then green, then red; RGB() puts them back
        // into COLORREF order.
        return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
    }

    // As a BMP file, for a person to look at.
    bool save(const std::string& path) const
    {
        GdiFlush();
        // No row padding is needed, because a row of 32-bit pixels is always a multiple of four
        // bytes.
        const DWORD pixels = static_cast<DWORD>(m_width) * static_cast<DWORD>(m_height) * 4;
        BITMAPFILEHEADER file {};
        BITMAPINFOHEADER info {};
        file.bfType = 0x4D42; // "BM"
        // Pixels follow right after the two headers; 32-bit BI_RGB needs no colour table.
        file.bfOffBits = sizeof(file) + sizeof(info);
        file.bfSize = file.bfOffBits + pixels;
        info.biSize = sizeof(info);
        info.biWidth = m_width;
        // The negative height keeps the file top-down, matching the memory that is written out
        // unchanged.
        info.biHeight = -m_height;
        info.biPlanes = 1;
        info.biBitCount = 32;
        info.biCompression = BI_RGB;
        // The deleter closes the file on every return path, including a failed write.
        const std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen(path.c_str(), "wb"), &std::fclose);
        // Short-circuits: a failed open or write skips the rest and returns false.
        return out && std::fwrite(&file, sizeof(file), 1, out.get()) == 1
               && std::fwrite(&info, sizeof(info), 1, out.get()) == 1 && std::fwrite(m_bits, pixels, 1, out.get()) == 1;
    }

private:
    int m_width;
    int m_height;
    win32::UniqueBitmap m_bitmap;
    win32::UniqueMemoryDc m_dc;
    const std::uint32_t* m_bits = nullptr;
};

} // namespace tollmere::tests

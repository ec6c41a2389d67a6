/*
 * Builds GDI fonts of a point size at a given dpi, and the three "MS Sans Serif" weights the
 * windows share.
 */
#include "win32/WindowFonts.h"

namespace tollmere::win32 {

UniqueFont createFont(int dpi, int points, int weight, bool underlined, const char* face)
{
    LOGFONTA font {};
    // A negative height asks for the character height, not the cell height. For 8 points at 96
    // dpi, MulDiv(8, 96, 72) rounds 10.67 to 11, which gives -11.
    font.lfHeight = -MulDiv(points, dpi, 72);
    font.lfWeight = weight;
    font.lfUnderline = underlined ? TRUE : FALSE;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfOutPrecision = OUT_DEFAULT_PRECIS;
    font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    font.lfQuality = DEFAULT_QUALITY;
    font.lfPitchAndFamily = DEFAULT_PITCH | FF_SWISS;
    // The face name is cut to fit LF_FACESIZE and is always terminated.
    lstrcpynA(font.lfFaceName, face, LF_FACESIZE);
    return UniqueFont(CreateFontIndirectA(&font));
}

WindowFonts::WindowFonts(int dpi)
    : regular(createFont(dpi, 8, FW_NORMAL, false, "MS Sans Serif"))
    , bold(createFont(dpi, 8, FW_BOLD, false, "MS Sans Serif"))
    , boldUnderlined(createFont(dpi, 8, FW_BOLD, true, "MS Sans Serif"))
{
}

} // namespace tollmere::win32

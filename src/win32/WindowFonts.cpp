#include "win32/WindowFonts.h"

namespace tollmere::win32 {

namespace {

UniqueFont makeFont(int dpi, int weight, bool underlined)
{
    LOGFONTA font{};
    font.lfHeight = -MulDiv(8, dpi, 72);
    font.lfWeight = weight;
    font.lfUnderline = underlined ? TRUE : FALSE;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfOutPrecision = OUT_DEFAULT_PRECIS;
    font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    font.lfQuality = DEFAULT_QUALITY;
    font.lfPitchAndFamily = DEFAULT_PITCH | FF_SWISS;
    lstrcpynA(font.lfFaceName, "MS Sans Serif", LF_FACESIZE);
    return UniqueFont(CreateFontIndirectA(&font));
}

} // namespace

WindowFonts::WindowFonts(int dpi)
    : regular(makeFont(dpi, FW_NORMAL, false))
    , bold(makeFont(dpi, FW_BOLD, false))
    , boldUnderlined(makeFont(dpi, FW_BOLD, true))
{
}

} // namespace tollmere::win32

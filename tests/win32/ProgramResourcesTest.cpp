// The built program's own resources and imports, read from its file.

#include "win32/GdiOwners.h"
#include "win32/Pictures.h"
#include "win32/Resources.h"

#include <gtest/gtest.h>

#include <objbase.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using tollmere::win32::BitmapSize;
using tollmere::win32::DecodePictureResource;

// Deleter that calls FreeLibrary, so the mapped program is released when s_module is reset.
struct ModuleFree {
    void operator()(HMODULE module) const { FreeLibrary(module); }
};
using UniqueModule = std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleFree>;

// Returns a view into the mapped image, or an empty view when the resource is missing or cannot be
// loaded; the view stays valid only while s_module keeps the program mapped.
std::string_view resourceBytes(HMODULE module, LPCSTR name, LPCSTR type)
{
    HRSRC found = FindResourceA(module, name, type);
    if (found == nullptr)
        return {};
    HGLOBAL loaded = LoadResource(module, found);
    if (loaded == nullptr)
        return {};
    return {static_cast<const char*>(LockResource(loaded)), SizeofResource(module, found)};
}

// The program mapped as an image, for its resources and its import table:
// nothing in it runs.
class ProgramFile : public testing::Test
{
protected:
    // The program is mapped once for the whole suite; COM is initialised on this thread before any
    // test runs and uninitialised only after the module is freed.
    static void SetUpTestSuite()
    {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        s_module.reset(LoadLibraryExA(TOLLMERE_PROGRAM_PATH, nullptr, LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    }
    static void TearDownTestSuite()
    {
        s_module.reset();
        CoUninitialize();
    }
    // Each test fails here with the path when mapping failed, instead of reading through a null
    // module.
    void SetUp() override { ASSERT_NE(s_module, nullptr) << "cannot map " << TOLLMERE_PROGRAM_PATH; }

    // The mapped image's base: the handle's low bits mark how it was loaded.
    static const BYTE* image()
    {
        // Clears the two low bits: a handle of 0x10000002 gives the base 0x10000000.
        return reinterpret_cast<const BYTE*>(reinterpret_cast<ULONG_PTR>(s_module.get()) & ~ULONG_PTR {3});
    }
    static HMODULE module() { return s_module.get(); }

private:
    static inline UniqueModule s_module;
};

TEST_F(ProgramFile, ManifestAsksForAdministratorAndTheNewCommonControls)
{
    // Resource type 24 with id 1 is the application manifest; pointer size picks the expected
    // architecture, 8 bytes giving amd64.
    const std::string manifest(resourceBytes(module(), MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24)));
    ASSERT_FALSE(manifest.empty());
    // The identity names this build's processor; a mismatch can keep Windows
    // from starting the program at all.
    const std::string architecture = sizeof(void*) == 8 ? "amd64" : "x86";
    EXPECT_NE(manifest.find("processorArchitecture=\"" + architecture
                            + "\" version=\"1.0.0.0\" type=\"win32\" "
                              "name=\"Quorvane\""),
              std::string::npos)
        << manifest;
    EXPECT_NE(manifest.find("<description>Quorvane</description>"), std::string::npos);
    EXPECT_NE(manifest.find("level=\"requireAdministrator\" uiAccess=\"false\""), std::string::npos);
    EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos);
    EXPECT_NE(manifest.find(">true</dpiAware>"), std::string::npos);
}

#pragma pack(push, 2)
// Packed to 2 so the entry is 14 bytes (4 bytes, 2 words, a dword, a word), the size of each entry
// in a group icon resource after its 6-byte header.
struct IconDirectoryEntry {
    BYTE width;
    BYTE height;
    BYTE colours;
    BYTE reserved;
    WORD planes;
    WORD bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

TEST_F(ProgramFile, IconHasThreeSizesInTwoDepths)
{
    // Type 14 is a group icon; its entry count is the WORD at offset 4 of the header.
    const std::string_view group = resourceBytes(module(), MAKEINTRESOURCEA(IDI_TOLLMERE), MAKEINTRESOURCEA(14));
    ASSERT_GE(group.size(), 6u);
    WORD count = 0;
    std::memcpy(&count, group.data() + 4, sizeof(count));
    ASSERT_EQ(count, 6);
    // Checked before copying, so all six entries lie within the resource.
    ASSERT_GE(group.size(), 6 + count * sizeof(IconDirectoryEntry));
    std::set<std::pair<int, int>> images;
    for (WORD i = 0; i < count; ++i) {
        IconDirectoryEntry entry {};
        std::memcpy(&entry, group.data() + 6 + i * sizeof(entry), sizeof(entry));
        images.insert({entry.width, entry.bitCount});
    }
    // Each of the widths 16, 32 and 48 must come at both 8 and 32 bits per pixel.
    EXPECT_EQ(images, (std::set<std::pair<int, int>> {{16, 8}, {16, 32}, {32, 8}, {32, 32}, {48, 8}, {48, 32}}));
}

TEST_F(ProgramFile, CarriesItsPictures)
{
    // Type 10 is raw data; the banner is checked for the SOF2 marker and then decoded to its 428
    // by 85 size.
    const std::string_view banner = resourceBytes(module(), MAKEINTRESOURCEA(IDR_BANNER), MAKEINTRESOURCEA(10));
    ASSERT_GT(banner.size(), 4u);
    // A progressive JPEG: its frame starts with SOF2.
    EXPECT_NE(banner.find("\xFF\xC2"), std::string_view::npos);
    const SIZE bannerSize = BitmapSize(DecodePictureResource(module(), IDR_BANNER).get());
    EXPECT_EQ(bannerSize.cx, 428);
    EXPECT_EQ(bannerSize.cy, 85);

    // Type 2 is a bitmap, whose data starts directly with the BITMAPINFOHEADER, with no file
    // header before it.
    const std::string_view glyph = resourceBytes(module(), MAKEINTRESOURCEA(IDB_AUTHENTICATION), MAKEINTRESOURCEA(2));
    ASSERT_GE(glyph.size(), sizeof(BITMAPINFOHEADER));
    BITMAPINFOHEADER header {};
    std::memcpy(&header, glyph.data(), sizeof(header));
    EXPECT_EQ(header.biWidth, 44);
    EXPECT_EQ(header.biHeight, 49);
    EXPECT_EQ(header.biBitCount, 24);

    // For the computer browser: its icon and the tree's four images side by side.
    const SIZE icon = BitmapSize(DecodePictureResource(module(), IDR_COMPUTER_BROWSER_ICON).get());
    EXPECT_EQ(icon.cx, 48);
    EXPECT_EQ(icon.cy, 48);
    // 64 by 16 holds four 16-pixel images in a row.
    const SIZE images = BitmapSize(DecodePictureResource(module(), IDR_NETWORK_IMAGES).get());
    EXPECT_EQ(images.cx, 64);
    EXPECT_EQ(images.cy, 16);
}

// One static executable: every DLL it imports is Windows' own, none of the
// compiler's runtime.
TEST_F(ProgramFile, ImportsOnlyWindowsOwnDlls)
{
    // Since the program is mapped as an image, each relative address is simply added to the base:
    // DOS header, then e_lfanew to the NT headers, then the import directory, whose descriptors
    // end at one with a zero Name.
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image());
    ASSERT_EQ(dos->e_magic, IMAGE_DOS_SIGNATURE);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image() + dos->e_lfanew);
    ASSERT_EQ(nt->Signature, IMAGE_NT_SIGNATURE);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    ASSERT_NE(imports.VirtualAddress, 0u);

    char systemFolder[MAX_PATH] {};
    ASSERT_GT(GetSystemDirectoryA(systemFolder, MAX_PATH), 0u);
    std::vector<std::string> names;
    for (auto* entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(image() + imports.VirtualAddress);
         entry->Name != 0;
         ++entry) {
        const std::string name = reinterpret_cast<const char*>(image() + entry->Name);
        names.push_back(name);
        const std::string path = std::string(systemFolder) + "\\" + name;
        // Each imported DLL must exist in the system folder, and its name must contain none of the
        // listed compiler runtime names.
        EXPECT_NE(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES) << name << " is not a system DLL";
        for (const char* runtime : {"libstdc++", "libgcc", "libwinpthread"})
            EXPECT_EQ(name.find(runtime), std::string::npos) << name;
    }
    EXPECT_FALSE(names.empty());
}

} // namespace

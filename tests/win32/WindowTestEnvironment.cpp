// What the program sets up before its first window, set up once for every
// window test: the common controls and COM (for the banner's decoder).

#include "platform/Win32.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <objbase.h>

namespace {

class WindowTestEnvironment final : public testing::Environment
{
public:
    void SetUp() override
    {
        const INITCOMMONCONTROLSEX controls {sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
        ASSERT_TRUE(InitCommonControlsEx(&controls));
        m_com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
        ASSERT_TRUE(SUCCEEDED(m_com));
    }
    void TearDown() override
    {
        if (SUCCEEDED(m_com))
            CoUninitialize();
    }

private:
    HRESULT m_com = E_FAIL;
};

// GoogleTest owns the environment.
[[maybe_unused]] testing::Environment* const g_environment
    = testing::AddGlobalTestEnvironment(new WindowTestEnvironment);

} // namespace

#include <string>

#include "frame_test_support.h"

namespace RUZ::frametest {
namespace {

// What the timer saw of the message box: the box closes itself from a timer
// that runs inside the box's own message loop.
struct SeenBox {
    bool found = false;
    std::string caption;
    std::string text;
    HWND owner = nullptr;
    int ticks = 0;
};

SeenBox seen;

BOOL CALLBACK findBox(HWND window, LPARAM) {
    char className[16] = {};
    GetClassNameA(window, className, sizeof className);
    if (std::string(className) != "#32770" || !IsWindowVisible(window)) return TRUE;
    char caption[64] = {};
    GetWindowTextA(window, caption, sizeof caption);
    std::string text(4096, '\0');
    // The box's text is the static control with identifier 0xFFFF.
    text.resize(static_cast<std::size_t>(GetDlgItemTextA(window, 0xFFFF, text.data(), 4096)));
    seen = {true, caption, text, GetWindow(window, GW_OWNER), seen.ticks};
    PostMessageA(window, WM_COMMAND, IDOK, 0);
    return FALSE;
}

void CALLBACK closeBox(HWND, UINT, UINT_PTR, DWORD) {
    if (seen.found) return;
    EnumThreadWindows(GetCurrentThreadId(), findBox, 0);
    // A box that cannot be found within five seconds is ended by quitting
    // its loop, so that the test fails instead of hanging.
    if (!seen.found && ++seen.ticks == 50) PostQuitMessage(0);
}

// Shows the box through messageBox and returns its result.
template <typename... Arguments>
int showAndClose(VWin* owner, const char* format, const char* caption, Arguments... arguments) {
    seen = {};
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, closeBox);
    const int result = messageBox(owner, format, caption, MB_OK | MB_ICONINFORMATION, arguments...);
    KillTimer(nullptr, timer);
    EXPECT_TRUE(seen.found) << "no message box appeared";
    return result;
}

using MessageBox = FrameTest;

TEST_F(MessageBox, ShowsTheFormattedTextOwnedByTheDesktop) {
    EXPECT_EQ(showAndClose(nullptr, "Item %d of the list", "Counting", 3), IDOK);
    EXPECT_EQ(seen.caption, "Counting");
    EXPECT_EQ(seen.text, "Item 3 of the list");
    EXPECT_TRUE(seen.owner == nullptr || seen.owner == GetDesktopWindow());
}

TEST_F(MessageBox, AnOwnerWithoutWindowMeansTheDesktop) {
    VWin windowless;
    EXPECT_EQ(showAndClose(&windowless, "%s has %u lines (%c) %x", "Report", "notes.txt", 12u, 'k', 255u),
              IDOK);
    EXPECT_EQ(seen.text, "notes.txt has 12 lines (k) ff");
    EXPECT_TRUE(seen.owner == nullptr || seen.owner == GetDesktopWindow());
}

TEST_F(MessageBox, BelongsToItsOwnersWindow) {
    ProbeDlg owner;
    owner.create();
    ASSERT_NE(owner.hwnd, nullptr);
    EXPECT_EQ(showAndClose(&owner, "%d%%", "Progress", 50), IDOK);
    EXPECT_EQ(seen.text, "50%");
    EXPECT_EQ(seen.owner, owner.hwnd);
}

TEST_F(MessageBox, ALongTextIsCutAtTheFormattersLimit) {
    const std::string longText(3000, 'x');
    EXPECT_EQ(showAndClose(nullptr, "<%s>", "Long", longText.c_str()), IDOK);
    ASSERT_GE(seen.text.size(), 1000u);
    EXPECT_LE(seen.text.size(), 1023u) << "at most 1024 characters with the terminator";
    EXPECT_EQ(seen.text, "<" + longText.substr(0, seen.text.size() - 1));
}

}  // namespace
}  // namespace RUZ::frametest

#ifndef RVX_TESTS_FRAME_TEST_SUPPORT_H
#define RVX_TESTS_FRAME_TEST_SUPPORT_H

#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "frame/dialog.h"
#include "frame/program.h"
#include "test_dialogs.h"

namespace RUZ::frametest {

// A modeless dialog that records what reaches its handlers and destroys its
// window with the object.
class ProbeDlg final : public ModelessDlg {
public:
    explicit ProbeDlg(const char* templateName = MAKEINTRESOURCEA(IDD_PROBE), VWin* parent = nullptr)
        : ModelessDlg(templateName, parent) {}
    ~ProbeDlg() {
        if (hwnd && IsWindow(hwnd)) DestroyWindow(hwnd);
    }

    int handleMessage(unsigned msg, WPARAM wParam, LPARAM lParam) override {
        messages.push_back(msg);
        return ModelessDlg::handleMessage(msg, wParam, lParam);
    }
    int onInitDialog() override {
        initWindows.push_back(hwnd);
        return Dlg::onInitDialog();
    }
    int onCommand(WPARAM wParam) override {
        commands.push_back(wParam);
        return commandAnswer;
    }
    int onClose() override {
        ++closes;
        return closeAnswer;
    }

    // The commands besides the edit field's notes that it gained or lost the
    // focus, which come and go with the windows of other tests.
    std::vector<WPARAM> actions() const {
        std::vector<WPARAM> result;
        for (WPARAM command : commands)
            if (HIWORD(command) != EN_SETFOCUS && HIWORD(command) != EN_KILLFOCUS) result.push_back(command);
        return result;
    }

    std::vector<unsigned> messages;
    std::vector<HWND> initWindows;
    std::vector<WPARAM> commands;
    int closes = 0;
    int commandAnswer = 0;
    int closeAnswer = 0;
};

// While it lives, a message loop of the thread that runs longer than five
// seconds receives WM_QUIT with `code`, so that a stuck loop ends its test.
class Watchdog {
public:
    static constexpr int code = -42;
    Watchdog() : timer(SetTimer(nullptr, 0, 5000, expire)) {}
    ~Watchdog() { KillTimer(nullptr, timer); }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    static void CALLBACK expire(HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(code); }
    UINT_PTR timer;
};

// Every dialog test runs with the instance handle a GUI entry would have
// stored and leaves the process-wide lists as it found them.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        instanceHandle = GetModuleHandleA(nullptr);
        ASSERT_EQ(modelessDialogs, nullptr);
        ASSERT_EQ(mdiClients, nullptr);
        ASSERT_EQ(acceleratorList, nullptr);
    }
    void TearDown() override {
        mdiClients = nullptr;
        acceleratorList = nullptr;
        MSG stray;
        while (PeekMessageA(&stray, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
};

}  // namespace RUZ::frametest

#endif

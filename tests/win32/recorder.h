// A window class whose procedure records every message and answers through DefWindowProcW, so that
// tests see what the system sends and in which order. Windows are headless.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/win32.h"
#include "platform/win32/window_system.h"

namespace win32test {

struct Received {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

inline std::vector<Received>& Log() {
    static std::vector<Received> log;
    return log;
}

// What WM_CREATE should answer (-1 refuses the creation).
inline LRESULT& CreateAnswer() {
    static LRESULT answer = 0;
    return answer;
}

// A copy of the creation record of the last WM_CREATE (the record lives only during the call).
inline CREATESTRUCTW& LastCreate() {
    static CREATESTRUCTW create{};
    return create;
}

inline LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Log().push_back({window, message, wParam, lParam});
    if (message == WM_CREATE) {
        LastCreate() = *reinterpret_cast<const CREATESTRUCTW*>(lParam);
        return CreateAnswer();
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

inline std::vector<UINT> Messages() {
    std::vector<UINT> messages;
    for (const Received& r : Log()) messages.push_back(r.message);
    return messages;
}

// Takes every waiting message, at most `limit` so that a queue that never empties fails instead of hanging.
inline std::vector<MSG> Drain(int limit = 100) {
    std::vector<MSG> taken;
    MSG msg;
    while (static_cast<int>(taken.size()) < limit && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) taken.push_back(msg);
    return taken;
}

constexpr const wchar_t* kClassName = L"RecordingWindow";

class WindowTest : public testing::Test {
protected:
    void SetUp() override {
        platform::win32::SetHeadless(true);
        Log().clear();
        CreateAnswer() = 0;
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(WNDCLASSEXW);
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = RecordingProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kClassName;
        ASSERT_NE(RegisterClassExW(&wc), 0);
    }
    void TearDown() override {
        for (HWND w : created_) DestroyWindow(w);
        UnregisterClassW(kClassName, GetModuleHandleW(nullptr));
        Drain();
    }
    HWND Create(int width = 800, int height = 600, DWORD style = WS_OVERLAPPEDWINDOW, LPVOID param = nullptr) {
        HWND w = CreateWindowExW(0, kClassName, L"Test window", style, CW_USEDEFAULT, CW_USEDEFAULT, width, height,
                                 nullptr, nullptr, nullptr, param);
        if (w) created_.push_back(w);
        return w;
    }
    HWND CreateShown() {
        HWND w = Create();
        ShowWindow(w, SW_SHOWDEFAULT);
        Log().clear();
        return w;
    }

private:
    std::vector<HWND> created_;
};

}  // namespace win32test

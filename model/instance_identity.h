#pragma once
// What makes this installer one instance per user: the name of its single-instance lock and IPC endpoint,
// and the message a later start sends to bring the running instance's window forward.

inline constexpr const wchar_t* kInstanceName = L"{7D3A51C2-9E84-4F0B-A6D1-3C58B2E07F49}";
inline constexpr unsigned kIpcShowMainWindow = 11123;

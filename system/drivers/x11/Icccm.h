// The numbers of the ICCCM, of EWMH and of the Motif hints that the top-level window code writes and reads.
#pragma once

#include <cstdint>

namespace x11 {

constexpr std::uint32_t WithdrawnState = 0, NormalState = 1, IconicState = 3;
constexpr std::uint32_t InputHint = 1, StateHint = 2;
constexpr std::uint32_t USPosition = 1, USSize = 2, PMinSize = 16, PMaxSize = 32, PWinGravity = 512;
constexpr std::uint32_t StaticGravity = 10;
constexpr std::uint32_t MwmFunctions = 1, MwmDecorations = 2;
constexpr std::uint32_t FuncMove = 4, FuncMinimize = 8, FuncMaximize = 16, FuncClose = 32;
constexpr std::uint32_t DecorBorder = 2, DecorResize = 4, DecorTitle = 8, DecorMenu = 16, DecorMinimize = 32,
                        DecorMaximize = 64;
constexpr std::uint32_t NetWmStateRemove = 0, NetWmStateAdd = 1, SourceApplication = 1;

}  // namespace x11

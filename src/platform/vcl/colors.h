// Colours of the class library: RGB values and the system colours.
#pragma once

#include "platform/core/ui_colors.h"

// 0x00BBGGRR, or a system colour (0x80000000 | index).
using TColor = int;

// Red is in the low byte, so clMaroon, 0x000080, is red 128. clNone lies above the 24 colour bits
// and equals no RGB value.
constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                 clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                 clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF, clBlue = 0xFF0000,
                 clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF, clNone = 0x1FFFFFFF;
// The top bit makes these negative, which is how ColorToRGB tells them from RGB values. The low
// byte is the index for GetSysColor: clHighlight ends in 0x0D, or 13, which is COLOR_HIGHLIGHT.
constexpr TColor clScrollBar = int(0x80000000), clBackground = int(0x80000001), clActiveCaption = int(0x80000002),
                 clWindow = int(0x80000005), clWindowText = int(0x80000008), clHighlight = int(0x8000000D),
                 clHighlightText = int(0x8000000E), clBtnShadow = int(0x80000010),
                 clGrayText = int(0x80000011), clBtnText = int(0x80000012), clBtnHighlight = int(0x80000014),
                 cl3DDkShadow = int(0x80000015), cl3DLight = int(0x80000016), clInfoText = int(0x80000017),
                 clInfoBk = int(0x80000018);


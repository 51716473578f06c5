// GTK's pen axes as the tablet driver's packet fields, without a display.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/backend/gtk/gtk_tablet.h"

namespace {

using platform::gtk::device_kind;
using platform::gtk::tablet_sample;

TEST(GtkTablet, AxesBecomePacketFields)
{
    // NaN stands for an axis the device lacks: no pressure then counts as full pressure, 1023, and
    // no tilt as an upright pen, altitude 900.
    const double none = std::nan("");
    struct row {
        const char* what;
        tablet_sample in;
        DWORD status, cursor;
        // The axis times the maximum, rounded to the nearest and capped: 0.5 * 1023 = 511.5 gives
        // 512, and 1.5 gives 1023.
        UINT pressure;
        // Azimuth runs in tenths of a degree clockwise from the top: right is 900, left 2700.
        // Altitude falls from 900 by 640 at full tilt, so a tilt of 0.5 gives 900 - 320 = 580; the
        // eraser end negates it.
        int azimuth, altitude;
    };
    const row rows[] = {
        {"upright pen", {device_kind::pen, false, 0.5, 0, 0, 10, 20}, 0, 1, 512, 0, 900},
        {"leaning right", {device_kind::pen, false, 1.0, 1, 0, 10, 20}, 0, 1, 1023, 900, 260},
        {"leaning to the top", {device_kind::pen, false, 0.25, 0, -1, 10, 20}, 0, 1, 256, 0, 260},
        {"leaning left, half", {device_kind::pen, false, 0.25, -0.5, 0, 10, 20}, 0, 1, 256, 2700, 580},
        {"leaning to the user", {device_kind::pen, false, 0.25, 0, 0.5, 10, 20}, 0, 1, 256, 1800, 580},
        {"eraser device", {device_kind::eraser, false, 0.75, 0, 0, 10, 20}, TPS_INVERT, 2, 767, 0, -900},
        {"eraser tool of a pen", {device_kind::pen, true, 0.75, 1, 0, 10, 20}, TPS_INVERT, 2, 767, 900, -260},
        {"no pressure axis", {device_kind::pen, false, none, none, none, 10, 20}, 0, 1, 1023, 0, 900},
        {"pressure beyond the axis", {device_kind::pen, false, 1.5, 0, 0, 10, 20}, 0, 1, 1023, 0, 900},
    };
    const platform::rect_i screen{-100, 0, 1820, 1080};
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        PACKET p = platform::gtk::tablet_packet(r.in, screen, 1023);
        EXPECT_EQ(p.pkStatus, r.status);
        EXPECT_EQ(p.pkCursor, r.cursor);
        EXPECT_EQ(p.pkNormalPressure, r.pressure);
        EXPECT_EQ(p.pkOrientation.orAzimuth, r.azimuth);
        EXPECT_EQ(p.pkOrientation.orAltitude, r.altitude);
        EXPECT_EQ(p.pkOrientation.orTwist, 0);
        // Positions are in eighths of a pixel, 10 * 8 = 80, and the screen's left edge of -100 is
        // not subtracted from them.
        EXPECT_EQ(p.pkX, 80);
        EXPECT_EQ(p.pkY, 160);
    }
    // Sub-pixel positions round to the nearest eighth.
    tablet_sample s{device_kind::pen, false, 0.5, 0, 0, 10.3, -2.06};
    PACKET p = platform::gtk::tablet_packet(s, screen, 1023);
    // 10.3 * 8 = 82.4 gives 82, and -2.06 * 8 = -16.48 gives -16, where rounding down would give
    // -17.
    EXPECT_EQ(p.pkX, 82);
    EXPECT_EQ(p.pkY, -16);
    // A mouse gives no packet.
    EXPECT_EQ(platform::gtk::tablet_packet({device_kind::mouse, false, 1, 0, 0, 10, 20}, screen, 1023).pkCursor, 0u);
}

}  // namespace

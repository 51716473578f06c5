// The records and constants of the Wintab interface, as the tablet code and
// our driver share them: the context record, the axis record, the packet of
// the program's packet-data mask and the information categories answered.
#pragma once

#include <cstdint>

#include "platform/core/win_types.h"

class window;

struct wintab_context;
using HCTX = wintab_context*;

// Information categories and indexes (WTInfoA).
constexpr UINT WTI_DEFCONTEXT = 3, WTI_DEFSYSCTX = 4, WTI_DEVICES = 100, WTI_CURSORS = 200,
               WTI_EXTENSIONS = 300;
constexpr UINT CTX_ALL = 0, DVC_NPRESSURE = 15, CSR_PHYSID = 15, EXT_TAG = 2, EXT_MASK = 3;
// Extension tags of the touch strip and the touch ring.
constexpr UINT WTX_TOUCHSTRIP = 6, WTX_TOUCHRING = 7;

// Packet-data bits, in the order their fields appear in a packet.
constexpr DWORD PK_CONTEXT = 0x0001, PK_STATUS = 0x0002, PK_TIME = 0x0004, PK_CHANGED = 0x0008,
                PK_SERIAL_NUMBER = 0x0010, PK_CURSOR = 0x0020, PK_BUTTONS = 0x0040, PK_X = 0x0080, PK_Y = 0x0100,
                PK_Z = 0x0200, PK_NORMAL_PRESSURE = 0x0400, PK_TANGENT_PRESSURE = 0x0800,
                PK_ORIENTATION = 0x1000;
// Context options and packet status bits.
constexpr UINT CXO_SYSTEM = 0x0001, CXO_MESSAGES = 0x0004;
constexpr UINT TPS_PROXIMITY = 0x0001, TPS_INVERT = 0x0010;
// Relative button changes: the low word the button, the high word these.
constexpr DWORD TBN_NONE = 0, TBN_UP = 1, TBN_DOWN = 2;
// Messages, relative to a context's message base (default 0x7FF0).
constexpr UINT WT_DEFBASE = 0x7FF0, WT_PACKET_OFFSET = 0, WT_PROXIMITY_OFFSET = 5;

struct AXIS {
    LONG axMin = 0;
    LONG axMax = 0;
    UINT axUnits = 0;
    DWORD axResolution = 0;
};

struct ORIENTATION {
    int orAzimuth = 0;   // tenths of a degree, clockwise from the top
    int orAltitude = 0;  // tenths of a degree above the tablet; negative for the eraser end
    int orTwist = 0;
};

struct LOGCONTEXTA {
    char lcName[40] = {};
    UINT lcOptions = 0;
    UINT lcStatus = 0;
    UINT lcLocks = 0;
    UINT lcMsgBase = WT_DEFBASE;
    UINT lcDevice = 0;
    UINT lcPktRate = 0;
    DWORD lcPktData = 0;
    DWORD lcPktMode = 0;
    DWORD lcMoveMask = 0;
    DWORD lcBtnDnMask = 0;
    DWORD lcBtnUpMask = 0;
    LONG lcInOrgX = 0, lcInOrgY = 0, lcInOrgZ = 0;
    LONG lcInExtX = 0, lcInExtY = 0, lcInExtZ = 0;
    LONG lcOutOrgX = 0, lcOutOrgY = 0, lcOutOrgZ = 0;
    LONG lcOutExtX = 0, lcOutExtY = 0, lcOutExtZ = 0;
    DWORD lcSensX = 0, lcSensY = 0, lcSensZ = 0;
    BOOL lcSysMode = 0;
    int lcSysOrgX = 0, lcSysOrgY = 0, lcSysExtX = 0, lcSysExtY = 0;
    DWORD lcSysSensX = 0, lcSysSensY = 0;
};

// The packet of the mask status | time | cursor | buttons | x | y | normal
// pressure | orientation: 40 bytes, fields in this order.
struct PACKET {
    DWORD pkStatus = 0;
    DWORD pkTime = 0;
    DWORD pkCursor = 0;
    DWORD pkButtons = 0;
    LONG pkX = 0;
    LONG pkY = 0;
    UINT pkNormalPressure = 0;
    ORIENTATION pkOrientation;
};
static_assert(sizeof(PACKET) == 40, "the packet of the program's mask is 40 bytes");

constexpr DWORD packet_data_mask = PK_STATUS | PK_TIME | PK_CURSOR | PK_BUTTONS | PK_X | PK_Y | PK_NORMAL_PRESSURE |
                                   PK_ORIENTATION;
static_assert(packet_data_mask == 0x15E6);

// The entry points' types, as GetProcAddress hands them out.
using WTINFOA = UINT (*)(UINT category, UINT index, void* output);
using WTOPENA = HCTX (*)(window* hwnd, LOGCONTEXTA* context, BOOL enable);
using WTCLOSE = BOOL (*)(HCTX context);
using WTPACKETSGET = int (*)(HCTX context, int max_packets, void* packets);
using WTOVERLAP = BOOL (*)(HCTX context, BOOL to_top);
using WTQUEUESIZESET = BOOL (*)(HCTX context, int size);

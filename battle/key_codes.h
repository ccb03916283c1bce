// Keys of the battle program, in the kit's key-table numbering.
#pragma once

constexpr int kKeyS = 0x1F;  // passes the turn on
constexpr int kKeyZ = 0x2C;  // back
constexpr int kKeyX = 0x2D;  // decide
constexpr int kKeyUp = 0xC8;
constexpr int kKeyLeft = 0xCB;
constexpr int kKeyRight = 0xCD;
constexpr int kKeyDown = 0xD0;

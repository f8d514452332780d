#pragma once

#include <QColor>

#include <cstdint>

namespace controls {

// Colour written as a Windows colour number ($00BBGGRR: blue in the high byte, red in the low).
inline QColor FromTColor(std::uint32_t bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

}  // namespace controls

#pragma once
// Fixed pixel sizes of painting and layout code are device-independent; they pass through here so
// that a platform which needs it can scale them in one place. Qt scales for high-density screens
// itself on this platform, so the length comes back unchanged.

inline double dpiScaled(double length)
{
    return length;
}

inline int dpiScaled(int length)
{
    return length;
}

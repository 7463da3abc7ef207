#pragma once
// Conversions between red-green-blue and hue-saturation-intensity (intensity = largest
// component, saturation = 1 - smallest / largest, hexagonal hue), each specified to the bit in
// three integer precisions and in floating point, plus the white and amber shares of a colour.
// A hue of one full unit is red, like 0; forward conversions give pure red as a full unit.

// 8-bit components (larger values count as 255) to 16-bit units (65536 = 1.0).
void rgbToHsi(unsigned int red, unsigned int green, unsigned int blue, unsigned int& hue,
              unsigned int& saturation, unsigned int& intensity);
// 16-bit units to 8-bit components.
void hsiToRgb(unsigned int hue, unsigned int saturation, unsigned int intensity,
              unsigned int& red, unsigned int& green, unsigned int& blue);
// 8-bit components to 20-bit units (1048576 = 1.0).
void rgbToHsi20(unsigned int red, unsigned int green, unsigned int blue, unsigned int& hue,
                unsigned int& saturation, unsigned int& intensity);
// 16-bit components (0-65536, larger count as 65536) to 16-bit units and back.
void rgbToHsi_res16(unsigned int red, unsigned int green, unsigned int blue, unsigned int& hue,
                    unsigned int& saturation, unsigned int& intensity);
void hsiToRgb_res16(unsigned int hue, unsigned int saturation, unsigned int intensity,
                    unsigned int& red, unsigned int& green, unsigned int& blue);

void rgbToHsi(float red, float green, float blue, float& hue, float& saturation, float& intensity);
void hsiToRgb(float hue, float saturation, float intensity, float& red, float& green, float& blue);
// Hue and saturation at full intensity.
void hsToRgb(float hue, float saturation, float& red, float& green, float& blue);

// The white share: the smallest of the three.
float rgbToGrayscale(float red, float green, float blue);
// The amber share: the smaller of red and green.
float rgbToAmber(float red, float green, float blue);

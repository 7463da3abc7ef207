#pragma once
// A plain pixel buffer shared by the program and the compute library: sizes, lines and planes,
// no colour meaning. Copies share one set of pixels. An image either owns its buffer or wraps
// pixels that another library decoded (the provider keeps those alive).

#include <initializer_list>
#include <memory>
#include <vector>

class Image {
public:
    enum Format : int {
        FormatNone = 0,
        FormatRgb32 = 4,   // 32-bit pixels, always opaque
        FormatArgb32 = 5,  // 32-bit pixels with alpha
        FormatGrey8 = 24,  // 8-bit samples
        FormatYuv420Planar = 25,
        FormatYuv422Planar = 26,
        FormatYuv444Planar = 27,
    };

    struct Internals {
        struct DataPlane {
            std::vector<unsigned char> ownBuffer;
            unsigned char* externalBuffer = nullptr; // not owned
            int bytesPerLine = 0;
        };
        Format format = FormatNone;
        int width = 0;
        int height = 0;
        std::vector<DataPlane> planes;
    };

    Image();
    Image(int width, int height, Format format);
    Image(unsigned char* data, int width, int height, Format format);
    Image(unsigned char* data, int width, int height, int bytesPerLine, Format format);
    Image(std::initializer_list<unsigned char*> planes, int width, int height,
          std::initializer_list<int> bytesPerLine, Format format);

    static bool isPacked(Format format);
    static bool isPlanar(Format format);
    static int depthForFormat(Format format);

    // Each initialise leaves the image unchanged when it refuses the arguments.
    void initialise(int width, int height, Format format);
    void initialise(unsigned char* data, int width, int height, int bytesPerLine, Format format);
    void initialise(std::initializer_list<unsigned char*> planes, int width, int height,
                    std::initializer_list<int> bytesPerLine, Format format);

    bool isNull() const;
    Format format() const { return m_d->format; }
    int width() const { return m_d->width; }
    int height() const { return m_d->height; }
    int planeCount() const { return int(m_d->planes.size()); }

    unsigned char* bits(unsigned int plane = 0);
    const unsigned char* bits(unsigned int plane = 0) const;
    int bytesPerLine(unsigned int plane = 0) const;
    int byteCount(unsigned int plane = 0) const;

    // Sets every pixel of a packed image; line padding is left alone. An RGB32 fill is opaque.
    void fill(int value);

private:
    std::shared_ptr<Internals> m_d;
};

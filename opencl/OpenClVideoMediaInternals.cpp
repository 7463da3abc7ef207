#include "opencl/OpenClVideoMediaInternals.h"

#include "opencl/OpenClManager.h"
#include "opencl/OpenClTrace.h"

#include <algorithm>

namespace {

OpenClManager* manager() { return OpenClManager::get(); }

constexpr cl_mem_flags PlaneFlags = CL_MEM_READ_ONLY | CL_MEM_ALLOC_HOST_PTR | CL_MEM_HOST_WRITE_ONLY;

// FFmpeg's pixel-format numbers of the planar YUV formats the kernels take.
constexpr unsigned int Yuv420p = 0, Yuv422p = 4, Yuv444p = 5, Yuvj420p = 12, Yuvj422p = 13, Yuvj444p = 14;

// The ITU-R BT.601 coefficients (red from V, blue from U, green from U, green from V; 16.16), the
// decoder's default, for a planar frame that comes without its own.
constexpr int Bt601[4] = {104597, 132201, 25675, 53279};

bool isPackedFormat(Image::Format format)
{
    return format == Image::FormatRgb32 || format == Image::FormatArgb32;
}

} // namespace

OpenClVideoMediaInternals::OpenClVideoMediaInternals()
{
    if (OpenClManager* m = manager())
        m->objectCreated();
}

OpenClVideoMediaInternals::~OpenClVideoMediaInternals()
{
    clean();
    if (OpenClManager* m = manager())
        m->objectDestroyed();
}

unsigned int OpenClVideoMediaInternals::getAcceptedFormat(unsigned int pixelFormat)
{
    switch (pixelFormat) {
    case Yuv420p:
    case Yuvj420p:
        return Image::FormatYuv420Planar;
    case Yuv422p:
    case Yuvj422p:
        return Image::FormatYuv422Planar;
    case Yuv444p:
    case Yuvj444p:
        return Image::FormatYuv444Planar;
    default:
        return Image::FormatRgb32;
    }
}

int OpenClVideoMediaInternals::getChromaDivisor() const
{
    switch (m_format) {
    case Image::FormatYuv420Planar:
        return 4;
    case Image::FormatYuv422Planar:
        return 2;
    default:
        return 1;
    }
}

QSize OpenClVideoMediaInternals::planeSize(int plane) const
{
    if (plane == 0)
        return m_size;
    // Odd sizes round the half up: the last column (and row) keeps a chroma sample of its own.
    const int halfWidth = (m_size.width() + 1) / 2;
    switch (m_format) {
    case Image::FormatYuv420Planar:
        return QSize(halfWidth, (m_size.height() + 1) / 2);
    case Image::FormatYuv422Planar:
        return QSize(halfWidth, m_size.height());
    default:
        return m_size;
    }
}

bool OpenClVideoMediaInternals::createBuffer(cl::Buffer& buffer, size_t size)
{
    cl_int status = CL_SUCCESS;
    buffer = cl::Buffer(manager()->context(), PlaneFlags, size, nullptr, &status);
    if (status != CL_SUCCESS) {
        buffer = cl::Buffer();
        OpenClTrace::trace(0, "VideoMediaPlayer::initialiseOpenClMemory - failed to create input buffer (error %d)",
                           status);
        return false;
    }
    return true;
}

bool OpenClVideoMediaInternals::initialise(const QSize& size, const QRect& crop, Image::Format format)
{
    clean();
    if (!manager() || !manager()->isInitialised())
        return false;
    if (size.width() <= 0 || size.height() <= 0) {
        OpenClTrace::trace(0, "VideoMediaPlayer::initialise - invalid frame size %d x %d (error %d)", size.width(),
                           size.height(), CL_INVALID_IMAGE_SIZE);
        return false;
    }
    m_format = format;
    m_size = size;
    m_cropping = !crop.isNull();

    if (Image::isPlanar(format)) {
        for (int p = 0; p < 3; ++p) {
            const QSize plane = planeSize(p);
            if (!createBuffer(m_planes[size_t(p)], size_t(plane.width()) * size_t(plane.height())))
                return false;
        }
    } else if (isPackedFormat(format)) {
        // Both packed formats: 32-bit pixels with alpha crop and clip exactly as opaque ones.
        if (!createBuffer(m_packed, size_t(size.width()) * size_t(size.height()) * 4))
            return false;
    }

    QRect output(QPoint(0, 0), size);
    if (m_cropping) {
        // The kernels write only inside the output image: the crop is kept to the frame.
        output = crop.normalized() & output;
        if (output.isEmpty()) {
            OpenClTrace::trace(0, "VideoMediaPlayer::initialise - crop rectangle outside the frame (error %d)",
                               CL_INVALID_VALUE);
            return false;
        }
    }
    m_margins = {output.left(), output.right(), output.top(), output.bottom()};
    return m_common.initialiseOutputImage(output.width(), output.height(), true);
}

void OpenClVideoMediaInternals::clean()
{
    m_common.clean();
    // Every write blocks, so nothing enqueued reads host memory any more.
    for (cl::Buffer& plane : m_planes)
        plane = cl::Buffer();
    m_packed = cl::Buffer();
    m_format = Image::FormatNone;
    m_size = QSize();
    m_cropping = false;
    m_margins = {0, 0, 0, 0};
}

void OpenClVideoMediaInternals::failed() { m_common.invalidateOutput(); }

bool OpenClVideoMediaInternals::transferImage(Image& image, float blackLevel, const int* coefficients,
                                              bool fullRange)
{
    const Image::Format format = image.format();
    if (m_format == Image::FormatNone || !m_common.outputImage())
        return false;
    if (!Image::isPlanar(format) && !isPackedFormat(format))
        return false;
    // Buffers and kernel ranges are sized for the initialised frame; any other frame would be read
    // or written past their ends.
    if (image.width() != m_size.width() || image.height() != m_size.height()) {
        OpenClTrace::trace(0, "VideoMediaPlayer::transferImage - frame of %d x %d, initialised for %d x %d (error %d)",
                           image.width(), image.height(), m_size.width(), m_size.height(), CL_INVALID_IMAGE_SIZE);
        failed();
        return false;
    }
    if (Image::isPlanar(format)) {
        if (format != m_format) {
            OpenClTrace::trace(0, "VideoMediaPlayer::transferImage - frame of format %d, initialised for %d (error %d)",
                               int(format), int(m_format), CL_INVALID_IMAGE_FORMAT_DESCRIPTOR);
            failed();
            return false;
        }
        return transferPlanar(image, blackLevel, coefficients, fullRange);
    }
    // A packed frame is taken whatever format was asked for: the decoder may deliver 32-bit pixels
    // where it could not give planes.
    return transferPacked(image, blackLevel);
}

bool OpenClVideoMediaInternals::transferPlanar(const Image& image, float blackLevel, const int* coefficients,
                                               bool fullRange)
{
    cl::CommandQueue queue = manager()->queue();
    for (int p = 0; p < 3; ++p) {
        const QSize plane = planeSize(p);
        const unsigned char* bits = image.bits(unsigned(p));
        const int line = image.bytesPerLine(unsigned(p));
        if (!bits || line < plane.width()) {
            OpenClTrace::trace(0, "VideoMediaPlayer::transferImage - failed to write output image plane %d (error %d)",
                               p, CL_INVALID_HOST_PTR);
            failed();
            return false;
        }
        // Row by row at the frame's own line pitch. The write blocks: the decoder fills the same
        // frame again as soon as this call returns.
        const cl::array<cl::size_type, 3> origin{0, 0, 0};
        const cl::array<cl::size_type, 3> region{size_t(plane.width()), size_t(plane.height()), 1};
        const cl_int status = queue.enqueueWriteBufferRect(m_planes[size_t(p)], CL_TRUE, origin, origin, region,
                                                           size_t(plane.width()), 0, size_t(line), 0, bits);
        if (status != CL_SUCCESS) {
            OpenClTrace::trace(0, "VideoMediaPlayer::transferImage - failed to write output image plane %d (error %d)",
                               p, status);
            failed();
            return false;
        }
    }

    const int* c = coefficients ? coefficients : Bt601;
    cl_int8 vector{};
    for (int i = 0; i < 4; ++i)
        vector.s[i] = fullRange ? cl_int(qint64(c[i]) * 224 / 255) : cl_int(c[i]);
    vector.s[4] = fullRange ? 1 : 0;

    const int kernelId = m_format == Image::FormatYuv420Planar   ? OpenClManager::Yuv420ToRgbKernel
                         : m_format == Image::FormatYuv422Planar ? OpenClManager::Yuv422ToRgbKernel
                                                                 : OpenClManager::Yuv444ToRgbKernel;
    cl::Kernel* kernel = manager()->getKernel(kernelId);
    if (!kernel) {
        OpenClTrace::trace(0, "VideoMediaPlayer::transferImage - failed to fetch YUV2RGB kernel");
        failed();
        return false;
    }
    const cl_int4 margins{{m_margins[0], m_margins[1], m_margins[2], m_margins[3]}};
    const cl_int a0 = kernel->setArg(0, m_planes[0]);
    const cl_int a1 = kernel->setArg(1, m_planes[1]);
    const cl_int a2 = kernel->setArg(2, m_planes[2]);
    const cl_int a3 = kernel->setArg(3, margins);
    const cl_int a4 = kernel->setArg(4, vector);
    const cl_int a5 = kernel->setArg(5, cl_float(blackLevel));
    const cl_int a6 = kernel->setArg(6, m_common.outputImage);
    if (a0 || a1 || a2 || a3 || a4 || a5 || a6) {
        OpenClTrace::trace(0,
                           "VideoMediaPlayer::transferImage - failed to set kernel args (1: %d; 2: %d; 3: %d; 4: %d; "
                           "5: %d; 6: %d; 7: %d)",
                           a0, a1, a2, a3, a4, a5, a6);
        failed();
        return false;
    }
    cl::Event done;
    const cl_int status = queue.enqueueNDRangeKernel(*kernel, cl::NullRange,
                                                     cl::NDRange(size_t(m_size.width()), size_t(m_size.height())),
                                                     cl::NullRange, nullptr, &done);
    if (status != CL_SUCCESS) {
        OpenClTrace::trace(0, "VideoMediaPlayer::transferImage - failed to enqueue YUV2RGB kernel (error %d)", status);
        failed();
        return false;
    }
    m_common.outputEvent = done;
    return true;
}

bool OpenClVideoMediaInternals::transferPacked(const Image& image, float blackLevel)
{
    cl::CommandQueue queue = manager()->queue();
    const unsigned char* bits = image.bits(0);
    const int line = image.bytesPerLine(0);
    const size_t rowBytes = size_t(m_size.width()) * 4;
    if (!bits || size_t(std::max(line, 0)) < rowBytes) {
        OpenClTrace::trace(0, "VideoMediaPlayer::transferImage - failed to write output image (error %d)",
                           CL_INVALID_HOST_PTR);
        failed();
        return false;
    }
    const cl::array<cl::size_type, 3> origin{0, 0, 0};
    cl::Event done;
    if (m_cropping || blackLevel != 0.0f) {
        if (!m_packed() && !createBuffer(m_packed, rowBytes * size_t(m_size.height()))) {
            failed();
            return false;
        }
        const cl::array<cl::size_type, 3> region{rowBytes, size_t(m_size.height()), 1};
        cl_int status = queue.enqueueWriteBufferRect(m_packed, CL_TRUE, origin, origin, region, rowBytes, 0,
                                                     size_t(line), 0, bits);
        if (status != CL_SUCCESS) {
            OpenClTrace::trace(0, "VideoMediaPlayer::transferImage - failed to write input buffer (error %d)", status);
            failed();
            return false;
        }
        cl::Kernel* kernel = manager()->getKernel(OpenClManager::CropFromBufferKernel);
        if (!kernel) {
            OpenClTrace::trace(0, "VideoMediaPlayer::transferImage - failed to fetch Crop kernel");
            failed();
            return false;
        }
        const cl_int4 margins{{m_margins[0], m_margins[1], m_margins[2], m_margins[3]}};
        const cl_int a0 = kernel->setArg(0, m_packed);
        const cl_int a1 = kernel->setArg(1, margins);
        const cl_int a2 = kernel->setArg(2, cl_float(blackLevel));
        const cl_int a3 = kernel->setArg(3, m_common.outputImage);
        if (a0 || a1 || a2 || a3) {
            OpenClTrace::trace(0, "VideoMediaPlayer::transferImage - failed to set kernel args (1: %d; 2: %d; 3: %d; 4: %d)",
                               a0, a1, a2, a3);
            failed();
            return false;
        }
        status = queue.enqueueNDRangeKernel(*kernel, cl::NullRange,
                                            cl::NDRange(size_t(m_size.width()), size_t(m_size.height())),
                                            cl::NullRange, nullptr, &done);
        if (status != CL_SUCCESS) {
            OpenClTrace::trace(0, "VideoMediaPlayer::transferImage - failed to enqueue Crop kernel (error %d)", status);
            failed();
            return false;
        }
    } else {
        const cl::array<cl::size_type, 3> region{m_common.region[0], m_common.region[1], 1};
        const cl_int status =
            queue.enqueueWriteImage(m_common.outputImage, CL_TRUE, origin, region, size_t(line), 0, bits, nullptr, &done);
        if (status != CL_SUCCESS) {
            OpenClTrace::trace(0, "VideoMediaPlayer::transferImage - failed to write output image (error %d)", status);
            failed();
            return false;
        }
    }
    m_common.outputEvent = done;
    return true;
}

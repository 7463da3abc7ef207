#include "opencl/OpenClTextMediaInternals.h"

#include "opencl/OpenClManager.h"
#include "opencl/OpenClTrace.h"

#include "playback/MediaPlayerInitParams.h"

#include <algorithm>
#include <cstring>

namespace {

OpenClManager* manager() { return OpenClManager::get(); }

constexpr cl_mem_flags BufferFlags = CL_MEM_READ_ONLY | CL_MEM_ALLOC_HOST_PTR | CL_MEM_HOST_WRITE_ONLY;

} // namespace

OpenClTextMediaInternals::OpenClTextMediaInternals()
{
    if (OpenClManager* m = manager())
        m->objectCreated();
}

OpenClTextMediaInternals::~OpenClTextMediaInternals()
{
    clean();
    if (OpenClManager* m = manager())
        m->objectDestroyed();
}

void OpenClTextMediaInternals::waitFor(cl::Event& write)
{
    if (write())
        write.wait();
    write = cl::Event();
}

bool OpenClTextMediaInternals::initialise(int width, int height)
{
    clean();
    if (!manager() || !manager()->isInitialised())
        return false;
    cl_int status = CL_SUCCESS;
    m_paramBuffer = createParamBuffer(sizeof(DynamicTextParams), status);
    if (status != CL_SUCCESS) {
        m_paramBuffer = cl::Buffer();
        OpenClTrace::trace(0, "TextMediaPlayer::initialiseOpenClMemory - failed to create input param buffer (error %d)",
                           status);
        return false;
    }
    return m_common.initialiseOutputImage(width, height, false);
}

void OpenClTextMediaInternals::clean()
{
    m_common.clean();
    waitFor(m_paramWrite);
    waitFor(m_bitmapWrite);
    m_bitmapSize = QSize(-1, -1);
    m_bitmap.clear();
    m_bitmap.shrink_to_fit();
    m_baselineOffset = 0;
    m_renderBuffer = cl::Buffer();
    m_paramBuffer = cl::Buffer();
}

bool OpenClTextMediaInternals::updateBuffer(const QSize& size, unsigned char* coverage, int baselineOffset)
{
    if (!m_paramBuffer())
        return false;
    const QSize bitmap(std::max(size.width(), 0), std::max(size.height(), 0));
    const size_t bytes = size_t(bitmap.width()) * size_t(bitmap.height());
    // The host copy is the source of a write that may still be pending.
    waitFor(m_bitmapWrite);
    if (bitmap != m_bitmapSize || !m_renderBuffer()) {
        cl_int status = CL_SUCCESS;
        // An empty text keeps a buffer of one byte: a kernel argument cannot be empty.
        m_renderBuffer = cl::Buffer(manager()->context(), BufferFlags, std::max<size_t>(bytes, 1), nullptr, &status);
        if (status != CL_SUCCESS) {
            m_renderBuffer = cl::Buffer();
            m_bitmapSize = QSize(-1, -1);
            m_common.invalidateOutput();
            OpenClTrace::trace(0, "TextMediaPlayer::updateRenderBuffer - failed to create render buffer (error %d)",
                               status);
            return false;
        }
        m_bitmap.assign(std::max<size_t>(bytes, 1), 0);
        m_bitmapSize = bitmap;
    }
    if (coverage) {
        std::memcpy(m_bitmap.data(), coverage, bytes);
    } else {
        OpenClTrace::trace(0, "TextMediaPlayer::updateRenderBuffer - empty text buffer");
        std::fill(m_bitmap.begin(), m_bitmap.end(), 0);
    }
    m_baselineOffset = baselineOffset;
    const cl_int status =
        manager()->queue().enqueueWriteBuffer(m_renderBuffer, CL_FALSE, 0, m_bitmap.size(), m_bitmap.data(), nullptr,
                                              &m_bitmapWrite);
    if (status != CL_SUCCESS) {
        m_bitmapWrite = cl::Event();
        m_common.invalidateOutput();
        OpenClTrace::trace(0, "TextMediaPlayer::updateRenderBuffer - failed to write render buffer (error %d)", status);
        return false;
    }
    return true;
}

void OpenClTextMediaInternals::runKernel(int time, const TextMediaPlayerInitParams& params)
{
    if (!m_paramBuffer() || !m_renderBuffer() || !m_common.outputImage()) {
        OpenClTrace::trace(0, "TextMediaPlayer::runKernel - no text buffer");
        m_common.invalidateOutput();
        return;
    }
    waitFor(m_paramWrite);
    const TextProperties& text = params.properties;
    m_params = DynamicTextParams();
    m_params.bufferWidth = m_bitmapSize.width();
    m_params.bufferHeight = m_bitmapSize.height();
    // Not reduced: the whole part counts the passes of a seamless scroll. A period of 0 stands.
    m_params.t = params.period ? float(time) / float(params.period) : 0.0f;
    clForegroundAndBackgroundColours(params.backgroundColour, params.textColour, m_params.backgroundColour,
                                     m_params.textColour);
    // Unknown directions stand still; unknown alignments and orientations are the first ones.
    m_params.scroll = quint8(text.scroll >= 0 && text.scroll <= 4 ? text.scroll : 4);
    m_params.seamless = text.seamless ? 1 : 0;
    m_params.alignment = quint8(text.alignment >= 0 && text.alignment <= 2 ? text.alignment : 0);
    m_params.orientation = text.orientation == 1 ? 1 : 0;
    m_params.flip = text.flip ? 1 : 0;
    m_params.mirror = text.mirror ? 1 : 0;
    m_params.blendWidth = text.blend;
    m_params.baselineOffset = m_baselineOffset;
    cl_int status = manager()->queue().enqueueWriteBuffer(m_paramBuffer, CL_FALSE, 0, sizeof(m_params), &m_params,
                                                          nullptr, &m_paramWrite);
    if (status != CL_SUCCESS) {
        m_paramWrite = cl::Event();
        m_common.invalidateOutput();
        OpenClTrace::trace(0, "TextMediaPlayer::runKernel - failed to write params (error %d)", status);
        return;
    }
    cl::Kernel* kernel = manager()->getKernel(OpenClManager::DynamicTextKernel);
    if (!kernel) {
        m_common.invalidateOutput();
        OpenClTrace::trace(0, "TextMediaPlayer::runKernel - failed to fetch DynamicText kernel");
        return;
    }
    const cl_int a0 = kernel->setArg(0, m_paramBuffer);
    const cl_int a1 = kernel->setArg(1, m_renderBuffer);
    const cl_int a2 = kernel->setArg(2, m_common.outputImage);
    if (a0 || a1 || a2) {
        m_common.invalidateOutput();
        OpenClTrace::trace(0, "TextMediaPlayer::runKernel - failed to set kernel args (1: %d; 2: %d; 3: %d)", a0, a1, a2);
        return;
    }
    // Over the output image as created: the record's size is the same unless the caller changed it.
    status = launch2D(*kernel, int(m_common.region[0]), int(m_common.region[1]), &m_common.outputEvent);
    if (status != CL_SUCCESS) {
        m_common.invalidateOutput();
        OpenClTrace::trace(0, "TextMediaPlayer::runKernel - failed to enqueue kernel (error %d)", status);
    }
}

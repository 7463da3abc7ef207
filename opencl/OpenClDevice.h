#pragma once
// A snapshot of one OpenCL device, taken when the devices are listed: identity, properties and
// the suitability score. It holds no OpenCL handle, so it stays valid after the manager is
// cleaned; the program opens the device by the platform and device indexes it carries.

#include "opencl/OpenCl.h"

#include "playback/ComputeDevice.h"

#include <string>

class OpenClDevice : public ComputeDevice {
public:
    OpenClDevice(int platformIndex, int deviceIndex, std::string platformName);

    // Reads the device's properties; a query that fails leaves its property at the initial value.
    void fill(const cl::Device& device);

    void getInfo(ComputeDeviceInfo& info) const override;
    std::pair<int, int> getDeviceVersion() const override { return {m_versionMajor, m_versionMinor}; }
    QString getTypeString() const override;
    QString getDeviceName() const override { return QString::fromStdString(m_deviceName); }
    QString getVendorName() const override { return QString::fromStdString(m_vendorName); }
    QString getPlatformName() const override { return QString::fromStdString(m_platformName); }
    bool isAvailable() const override { return m_available != 0; }
    int getMaxComputeUnits() const override { return int(m_maxComputeUnits); }
    int getMaxWorkItemDimensions() const override { return int(m_maxWorkItemDimensions); }
    bool hasImageSupport() const override { return m_imageSupport != 0; }
    quint64 getGlobalMemSize() const override { return m_globalMemSize; }
    QString getLocalMemTypeString() const override;
    quint64 getLocalMemSize() const override { return m_localMemSize; }
    quint64 getMaxConstantBufferSize() const override { return m_maxConstantBufferSize; }
    // 0 unless the device runs OpenCL 1.2 or later with images; then 300 with dedicated local
    // memory, 200 with local memory emulated in global memory.
    int calculateScore() override;

    // "OpenCL <major>.<minor> <vendor text>"; anything else gives (0, 0).
    static std::pair<int, int> parseVersion(const std::string& version);

    // The properties as the queries give them (also for tests of the score and the texts).
    int m_versionMajor = 0;
    int m_versionMinor = 0;
    cl_device_type m_deviceType = CL_DEVICE_TYPE_DEFAULT;
    std::string m_deviceName;
    std::string m_vendorName;
    std::string m_platformName;
    cl_bool m_available = CL_FALSE;
    cl_uint m_maxComputeUnits = 0xFFFFFFFFu;
    cl_uint m_maxWorkItemDimensions = 0xFFFFFFFFu;
    cl_bool m_imageSupport = CL_FALSE;
    cl_ulong m_globalMemSize = ~cl_ulong(0);
    cl_device_local_mem_type m_localMemType = CL_LOCAL;
    cl_ulong m_localMemSize = ~cl_ulong(0);
    cl_ulong m_maxConstantBufferSize = ~cl_ulong(0);
    cl_ulong m_maxParameterSize = ~cl_ulong(0);
};

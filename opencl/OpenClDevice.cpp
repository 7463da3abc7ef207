#include "opencl/OpenClDevice.h"

#include <QtCore/QCoreApplication>

#include <regex>

OpenClDevice::OpenClDevice(int platform, int device, std::string platformName)
    : m_platformName(std::move(platformName))
{
    platformIndex = platform;
    deviceIndex = device;
}

namespace {

template <typename T>
void query(const cl::Device& device, cl_device_info what, T& value)
{
    T read{};
    if (device.getInfo(what, &read) == CL_SUCCESS)
        value = read;
}

void queryText(const cl::Device& device, cl_device_info what, std::string& value)
{
    std::string read;
    if (device.getInfo(what, &read) == CL_SUCCESS) {
        // The bindings keep the terminating zero of the query.
        while (!read.empty() && read.back() == '\0')
            read.pop_back();
        value = read;
    }
}

} // namespace

std::pair<int, int> OpenClDevice::parseVersion(const std::string& version)
{
    static const std::regex pattern(R"(^OpenCL\s+(\d+)\.(\d+)\s+.*)");
    std::smatch match;
    if (!std::regex_match(version, match, pattern))
        return {0, 0};
    try {
        return {std::stoi(match[1].str()), std::stoi(match[2].str())};
    } catch (const std::exception&) {
        return {0, 0};
    }
}

void OpenClDevice::fill(const cl::Device& device)
{
    std::string version;
    queryText(device, CL_DEVICE_VERSION, version);
    std::tie(m_versionMajor, m_versionMinor) = parseVersion(version);
    query(device, CL_DEVICE_TYPE, m_deviceType);
    queryText(device, CL_DEVICE_NAME, m_deviceName);
    queryText(device, CL_DEVICE_VENDOR, m_vendorName);
    query(device, CL_DEVICE_AVAILABLE, m_available);
    query(device, CL_DEVICE_MAX_COMPUTE_UNITS, m_maxComputeUnits);
    query(device, CL_DEVICE_MAX_WORK_ITEM_DIMENSIONS, m_maxWorkItemDimensions);
    query(device, CL_DEVICE_IMAGE_SUPPORT, m_imageSupport);
    query(device, CL_DEVICE_GLOBAL_MEM_SIZE, m_globalMemSize);
    query(device, CL_DEVICE_LOCAL_MEM_TYPE, m_localMemType);
    query(device, CL_DEVICE_LOCAL_MEM_SIZE, m_localMemSize);
    query(device, CL_DEVICE_MAX_CONSTANT_BUFFER_SIZE, m_maxConstantBufferSize);
    size_t parameterSize = 0;
    if (device.getInfo(CL_DEVICE_MAX_PARAMETER_SIZE, &parameterSize) == CL_SUCCESS)
        m_maxParameterSize = parameterSize;
}

void OpenClDevice::getInfo(ComputeDeviceInfo& info) const
{
    info.platformName = QString::fromStdString(m_platformName);
    info.platformIndex = platformIndex;
    info.deviceName = QString::fromStdString(m_deviceName);
    info.deviceIndex = deviceIndex;
}

QString OpenClDevice::getTypeString() const
{
    switch (m_deviceType) {
    case CL_DEVICE_TYPE_CPU:
        return QCoreApplication::translate("QObject", "CPU");
    case CL_DEVICE_TYPE_GPU:
        return QCoreApplication::translate("QObject", "GPU");
    case CL_DEVICE_TYPE_ACCELERATOR:
        return QCoreApplication::translate("QObject", "Accelerator");
    case CL_DEVICE_TYPE_CUSTOM:
        return QCoreApplication::translate("QObject", "Custom");
    default:
        return QCoreApplication::translate("QObject", "Unknown");
    }
}

QString OpenClDevice::getLocalMemTypeString() const
{
    switch (m_localMemType) {
    case CL_LOCAL:
        return QCoreApplication::translate("QObject", "Local");
    case CL_GLOBAL:
        return QCoreApplication::translate("QObject", "Global");
    default:
        return QCoreApplication::translate("QObject", "Unknown");
    }
}

int OpenClDevice::calculateScore()
{
    score = 0;
    const bool versionOk = m_versionMajor > 1 || (m_versionMajor == 1 && m_versionMinor >= 2);
    if (versionOk && m_imageSupport != 0)
        score = m_localMemType == CL_GLOBAL ? 200 : 300;
    return score;
}

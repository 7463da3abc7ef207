#pragma once
// The catalogue of the maker's hardware: controller models (ids 1-10, equal to a project's
// controller type) and remote-device models (ids 100-119, written elsewhere as the letters
// 'd' to 'w'), their names per edition, port and bus counts, touch screens and firmware files,
// and the small tables of editions and manufacturers.

#include <QtCore/QString>

#include <cstdint>
#include <utility>

using ProductModel = quint8;
using EditionIndex = quint8;

constexpr ProductModel kNoProductModel = 0;
constexpr EditionIndex kNoEdition = 255;

QString productModelName(ProductModel model, EditionIndex edition, bool shortForm);
QString productModelShortName(ProductModel model, EditionIndex edition);
QString controllerModelName(ProductModel model, EditionIndex edition, bool shortForm);
// The model's long name followed by " (text)".
QString productModelNameAnnotated(const QString& text, ProductModel model, EditionIndex edition);
// Upper-cased, white space removed, compared with the known codes of every edition; 0 if none.
ProductModel productModelFromName(const QString& name);

bool isControllerModel(ProductModel model);
// The configurable GPIO ports of a model: 8 for 1, 101, 108 and 119, 2 for 7, 4 for 102, else 0.
int remoteDeviceIoPortCount(ProductModel model);
bool isControllerGroupOne(ProductModel model);
bool isControllerGroupTwo(ProductModel model);
bool isRemoteDeviceModel(ProductModel model);
bool isDeviceGroupOne(ProductModel model);
bool isDeviceGroupTwo(ProductModel model);
bool isTouchStationModel(ProductModel model);
bool isNodeModel(ProductModel model);
bool modelUsesSmallUploadBlocks(ProductModel model);
bool modelUploadCarriesDigest(ProductModel model);

quint16 modelInputCount(ProductModel model);
quint16 modelOutputCount(ProductModel model);
quint16 deviceDmxPortCount(ProductModel model);
quint16 universePortCount(ProductModel model);
quint16 daliInterfaceBusCount(ProductModel model);
quint16 buttonPanelButtonCount(ProductModel model);

// The ports of a FOV node by the low byte of its hardware code: 8 for 0x68, 16 for 0x6B, else 0.
quint16 fovNodePortCount(quint8 hardwareCode);

bool controllerHasAudioInput(int controllerType, int hardwareVariant);

// (width, height) of the model's touch screen, (-1, -1) when it has none.
std::pair<int, int> touchScreenResolution(ProductModel model);
// 116, 117 or 118 for a screen of that size in either orientation, else 0.
ProductModel touchStationModelForResolution(int width, int height);
QString touchScreenModelText(int width, int height, EditionIndex edition);

// File name of the firmware application for a model and the platform generation its node
// reports (looked up under "firmware:"); empty when there is none.
QString firmwareApplicationName(ProductModel model, int generation);

QString editionName(EditionIndex edition);
// The edition the program runs as (0 until the application sets another) and its product name,
// the name by which messages refer to the program.
EditionIndex runningEdition();
void setRunningEdition(EditionIndex edition);
QString editionProductName();
QString editionFirmIdentifier(EditionIndex edition);
// form 0 is the long company name, form 1 the short one.
QString editionManufacturerName(EditionIndex edition, int form);
EditionIndex editionFromName(const QString& name);
EditionIndex editionFromManufacturerName(const QString& name);

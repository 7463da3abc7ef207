#pragma once
// The names of the maker, the program and its editions, their file extensions and the addresses
// the program reaches: one table, read by everything that names the product or its files, so
// that no other code writes these texts itself. The program is built for the main brand; the
// "current" names are that brand's. Code that accepts another edition's files names that
// edition's constant explicitly.
//
// The texts are constant-initialised (no start-up order to get wrong). The addresses are
// settings: each names its key and the default used while the key is not set.

#include <QtCore/QLatin1String>

namespace Branding {

// Brand and product names.
inline constexpr QLatin1String brandName{"Velmar"};
inline constexpr QLatin1String harvelBrandName{"Harvel"};
inline constexpr QLatin1String ombrelBrandName{"Ombrel"};
inline constexpr QLatin1String brindlemoProductName{"Brindlemo Create"};
inline constexpr QLatin1String quindoProductName{"Velmar Quindo"};
// The edition made for the Harvel firm.
inline constexpr QLatin1String harvelProductName{"Harvel Orchelin"};
inline constexpr QLatin1String tyrnProductName{"Ombrel Tyrn"};
inline constexpr QLatin1String organisationName{"Velmar Controls"};
inline constexpr QLatin1String currentBrandName = brandName;
inline constexpr QLatin1String applicationName{"Orchelin"};
inline constexpr QLatin1String applicationVersionName{"Orchelin 2"};
inline constexpr QLatin1String fullProductName{"Velmar Orchelin"};
inline constexpr QLatin1String vornalisProductName{"Vornalis"};
inline constexpr QLatin1String currentQuindoProductName = quindoProductName;
inline constexpr QLatin1String bridgeServiceName{"Portvane"};
inline constexpr QLatin1String bridgeServiceDisplayName{"Velmar Portvane"};
inline constexpr QLatin1String currentFullProductName = fullProductName;

// File extensions, without the dot.
inline constexpr QLatin1String projectExtension{"vq2"};
inline constexpr QLatin1String ombrelProjectExtension{"oq2"};
inline constexpr QLatin1String libraryExtension{"vql"};
inline constexpr QLatin1String ombrelLibraryExtension{"oql"};
inline constexpr QLatin1String touchInterfaceExtension{"vwt"};
inline constexpr QLatin1String ombrelTouchInterfaceExtension{"owt"};
inline constexpr QLatin1String quindoProjectExtension{"jgproj"};
inline constexpr QLatin1String tyrnProjectExtension{"tyrn"};
inline constexpr QLatin1String tyrnLibraryExtension{"tyrn"};
inline constexpr QLatin1String crashReportExtension{"vcq"};
inline constexpr QLatin1String recordingExtension{"vqrec"};
inline constexpr QLatin1String ombrelRecordingExtension{"oqrec"};
inline constexpr QLatin1String currentProjectExtension = projectExtension;
inline constexpr QLatin1String currentLibraryExtension = libraryExtension;
inline constexpr QLatin1String currentQuindoProjectExtension = quindoProjectExtension;
inline constexpr QLatin1String currentRecordingExtension = recordingExtension;
inline constexpr QLatin1String defaultProjectExtension = currentProjectExtension;
inline constexpr QLatin1String interfaceDataExtension{"dat"};
// Touch-interface theme files.
inline constexpr QLatin1String themeExtension{"wnt"};

// Other values.
inline constexpr QLatin1String splashTextColour{"#4d4d4d"};

// An address of the deployment: read from the program's settings under key, else defaultValue.
struct Address {
    QLatin1String key;
    QLatin1String defaultValue;
};

// The maker's web service (online fixture library, IO module library, cloud provider list).
inline constexpr Address webServiceAddress{QLatin1String("Branding/WebServiceAddress"),
                                           QLatin1String("https://www.velmarcontrols.net/orchelin")};
// The folder of the release feed documents.
inline constexpr Address releaseFeedUrl{QLatin1String("Updates/FeedServer"),
                                        QLatin1String("https://updates.velmarcontrols.net/orchelin/")};
inline constexpr Address ioModuleReleaseFeedUrl{QLatin1String("Branding/IoModuleReleaseFeed"),
                                                QLatin1String("https://updates.velmarcontrols.net/io_modules/feed.xml")};
// Where user feedback is mailed.
inline constexpr Address feedbackAddress{QLatin1String("Feedback/Recipient"), QLatin1String("feedback@velmar.example")};

} // namespace Branding

#include "archive/ArrayTable.h"

namespace Archive {

namespace {

constexpr quint32 ONE_FILE = STORAGE_BINARY;
constexpr quint32 NOT_SAVED = STORAGE_BINARY | CHUNK_NEVER_STORED;

std::vector<ArrayDefinition> buildProjectTable()
{
    std::vector<ArrayDefinition> t = {
        {0, ONE_FILE, QStringLiteral("misc"), 25},
        {1, ONE_FILE, QStringLiteral("function"), 128},
        {34, ONE_FILE, QStringLiteral("fixture_model"), 40000},
        {2, ONE_FILE, QStringLiteral("fixture"), 60000},
        {3, ONE_FILE, QStringLiteral("fixture_element"), 60000},
        {4, ONE_FILE, QStringLiteral("fixture_instance"), 60000},
        {5, ONE_FILE, QStringLiteral("group"), 2048},
        {6, ONE_FILE, QStringLiteral("static_scene"), 1000},
        {7, ONE_FILE, QStringLiteral("media_clip"), 256},
        {8, ONE_FILE, QStringLiteral("pixel_matrix"), 256},
        {9, ONE_FILE, QStringLiteral("frame_array"), 1000},
        {10, ONE_FILE, QStringLiteral("custom_preset"), 256},
        {11, ONE_FILE, QStringLiteral("dynamic_text_font"), 128},
        {12, ONE_FILE, QStringLiteral("dali_interface"), 500},
        {13, ONE_FILE, QStringLiteral("dali_scene"), 16},
        {14, ONE_FILE, QStringLiteral("timeline"), 1000},
        {15, NOT_SAVED, QStringLiteral("cuelist"), 1000},
        {16, ONE_FILE, QStringLiteral("trigger"), 1024},
        {17, ONE_FILE, QStringLiteral("condition"), 4096},
        {18, ONE_FILE, QStringLiteral("action"), 4096},
        {19, ONE_FILE, QStringLiteral("controller"), 40},
        {20, ONE_FILE, QStringLiteral("remote_device"), 1024},
        {21, ONE_FILE, QStringLiteral("kinet_power_supply"), 10500},
        {23, ONE_FILE, QStringLiteral("layout"), 64},
        {28, ONE_FILE, QStringLiteral("object_folder"), 256},
        {29, ONE_FILE, QStringLiteral("trigger_script"), 256},
        {30, ONE_FILE, QStringLiteral("universe"), 10500},
        {31, ONE_FILE, QStringLiteral("dimmercurve"), 32},
        {32, ONE_FILE, QStringLiteral("crossfadepath"), 16},
        {33, ONE_FILE, QStringLiteral("fxtable"), 32},
        {36, ONE_FILE, QStringLiteral("composition"), 100},
        {43, ONE_FILE, QStringLiteral("adjustment"), 100},
        {38, ONE_FILE, QStringLiteral("pixture_container"), 64},
        {40, ONE_FILE, QStringLiteral("io_module"), 256},
        {41, ONE_FILE, QStringLiteral("io_module_instance"), 32768},
        {42, ONE_FILE, QStringLiteral("project_replication"), 100},
        {44, ONE_FILE, QStringLiteral("pixture_group"), 2000},
        {45, ONE_FILE, QStringLiteral("space"), 64},
        {48, ONE_FILE, QStringLiteral("scene"), 2000},
        {49, ONE_FILE, QStringLiteral("fixture_sampler"), 0},
        {50, ONE_FILE, QStringLiteral("station"), 100},
        {51, ONE_FILE, QStringLiteral("background_element"), 640},
        {58, ONE_FILE, QStringLiteral("third_party_devices"), 1024},
        {59, ONE_FILE, QStringLiteral("colour_tag"), 100},
        {22, ONE_FILE, QStringLiteral("interface_configuration"), 40},
        {24, ONE_FILE, QStringLiteral("interface_page"), 10240},
        {25, ONE_FILE, QStringLiteral("interface_page_switcher"), 10240},
        {26, ONE_FILE, QStringLiteral("interface_control"), 163840},
        {27, ONE_FILE, QStringLiteral("interface_theme"), 40},
        {39, ONE_FILE, QStringLiteral("interface_font"), 160},
        {35, ONE_FILE, QStringLiteral("user_interface_state"), 16},
        {37, NOT_SAVED, QStringLiteral("usage_tracker"), 41},
        {46, ONE_FILE, QStringLiteral("project_condition"), 40},
        {47, ONE_FILE, QStringLiteral("project_value"), 800},
        {52, ONE_FILE, QStringLiteral("schedule"), 1000},
        {53, ONE_FILE, QStringLiteral("integration_bindings"), 1000},
        {54, ONE_FILE, QStringLiteral("playback_groups"), 100},
        {55, ONE_FILE, QStringLiteral("dmx_recordings"), 1000},
        {57, ONE_FILE, QStringLiteral("edmx_pass_through_buses"), 8000},
    };
    for (int k = 0; k < 40; ++k)
        t.push_back({100 + k, NOT_SAVED, QStringLiteral("cuelist%1").arg(k), 1000});
    t.push_back({-1, 0, QString(), 0});
    return t;
}

std::vector<ArrayDefinition> buildOverrideTable()
{
    return {
        {52, ONE_FILE, QStringLiteral("schedule"), 1000},
        {0, ONE_FILE, QStringLiteral("misc"), 1},
        {-1, 0, QString(), 0},
    };
}

// The second product line's projects. Its model also keeps panoramas (2) and users (11) in
// arrays of their own, and the project's resource store in array 10, which is rebuilt from the
// project folder rather than saved.
std::vector<ArrayDefinition> buildVaskTable()
{
    return {
        {1, ONE_FILE, QStringLiteral("project"), 200},
        {8, ONE_FILE, QStringLiteral("panorama_content"), 5000},
        {3, ONE_FILE, QStringLiteral("media_clip"), 200},
        {5, ONE_FILE, QStringLiteral("playlist"), 200},
        {6, ONE_FILE, QStringLiteral("schedule"), 1000},
        {9, ONE_FILE, QStringLiteral("media_resources"), 20000},
        {2, ONE_FILE, QStringLiteral("panorama"), 200},
        {11, ONE_FILE, QStringLiteral("user"), 200},
        {10, NOT_SAVED, QStringLiteral("resource_manager"), 1},
        {-1, 0, QString(), 0},
    };
}

} // namespace

const ArrayDefinition* vaskArrayTable()
{
    static const std::vector<ArrayDefinition> table = buildVaskTable();
    return table.data();
}

const ArrayDefinition* projectArrayTable()
{
    static const std::vector<ArrayDefinition> table = buildProjectTable();
    return table.data();
}

const ArrayDefinition* overrideArrayTable()
{
    static const std::vector<ArrayDefinition> table = buildOverrideTable();
    return table.data();
}

} // namespace Archive

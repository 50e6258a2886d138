// SPDX-License-Identifier: MIT
// The desktop's sound settings read through GIO, loaded when the first bell
// rings: GNOME's org.gnome.desktop.sound where its schema is installed.
// GLib's headers come before Qt's: Qt's keyword macros (signals, slots) would
// otherwise rewrite GLib's declarations.
#include <gio/gio.h>

#include "dynamiclibrary.h"
#include "soundsettings.h"

namespace formkit {

namespace {
// Binds the few GLib and GIO functions it needs at run time and answers two questions from the
// desktop's sound schema. The constructor loads the library, checks the schema and its keys, and
// keeps a Source only when a settings object came of it. The getters test that one pointer: with
// it they ask GIO anew at each call, without it they answer with sounds on and the freedesktop
// theme.
struct Gio {
    decltype(&g_settings_schema_source_get_default) schemaSourceGetDefault = nullptr;
    decltype(&g_settings_schema_source_lookup) schemaSourceLookup = nullptr;
    decltype(&g_settings_schema_has_key) schemaHasKey = nullptr;
    decltype(&g_settings_schema_unref) schemaUnref = nullptr;
    decltype(&g_settings_new_full) settingsNewFull = nullptr;
    decltype(&g_settings_get_boolean) getBoolean = nullptr;
    decltype(&g_settings_get_string) getString = nullptr;
    decltype(&g_object_unref) objectUnref = nullptr;
    decltype(&g_free) free = nullptr;

    // GObject and GLib are found through GIO, which needs them.
    bool load()
    {
        // Filled by openLibrary but not read: without the library the defaults apply silently.
        QByteArray why;
        void* library = openLibrary(FORMKIT_GIO_LIBRARY, why);
        // The chain stops at the first name not found and leaves the later pointers null, so call
        // through them only after load() has returned true.
        return library && bind(library, "g_settings_schema_source_get_default", schemaSourceGetDefault) &&
               bind(library, "g_settings_schema_source_lookup", schemaSourceLookup) &&
               bind(library, "g_settings_schema_has_key", schemaHasKey) &&
               bind(library, "g_settings_schema_unref", schemaUnref) &&
               bind(library, "g_settings_new_full", settingsNewFull) &&
               bind(library, "g_settings_get_boolean", getBoolean) &&
               bind(library, "g_settings_get_string", getString) && bind(library, "g_object_unref", objectUnref) &&
               bind(library, "g_free", free);
    }
};
}  // namespace

struct SoundSettings::Source {
    Gio gio;
    GSettings* settings = nullptr;
};

SoundSettings::SoundSettings()
{
    auto source = std::make_unique<Source>();
    Gio& gio = source->gio;
    if (!gio.load())
        return;
    if (GSettingsSchemaSource* schemas = gio.schemaSourceGetDefault()) {
        if (GSettingsSchema* schema = gio.schemaSourceLookup(schemas, "org.gnome.desktop.sound", TRUE)) {
            // GLib ends the program when a key is read that the schema lacks, so both are checked
            // before the settings object exists.
            if (gio.schemaHasKey(schema, "theme-name") && gio.schemaHasKey(schema, "event-sounds"))
                source->settings = gio.settingsNewFull(schema, nullptr, nullptr);
            // The settings object holds its own reference to the schema.
            gio.schemaUnref(schema);
        }
    }
    if (source->settings)
        source_ = std::move(source);
}

SoundSettings::~SoundSettings()
{
    // A kept source has non-null settings, so one test is enough.
    if (source_)
        source_->gio.objectUnref(source_->settings);
}

bool SoundSettings::eventSounds() const
{
    return source_ ? source_->gio.getBoolean(source_->settings, "event-sounds") : true;
}

QByteArray SoundSettings::themeName() const
{
    if (source_) {
        // The string is newly allocated: QByteArray copies it before it is freed.
        gchar* name = source_->gio.getString(source_->settings, "theme-name");
        QByteArray theme(name);
        source_->gio.free(name);
        if (!theme.isEmpty())
            return theme;
    }
    return QByteArrayLiteral("freedesktop");
}

}  // namespace formkit

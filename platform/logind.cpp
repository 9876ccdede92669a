/*
 * Finds the user at the local screen by asking the login manager over the system bus.
 * activeGraphicalSessionUser lists the sessions, then isActiveLocalDesktop fetches each
 * candidate's properties in turn until one qualifies. Each bus call waits at most kCallTimeoutMs,
 * and any failure counts as no such session.
 */
#include "platform/logind.h"

#include <gio/gio.h>

#include <string>

namespace platform {

namespace {

constexpr const char* kLogin1 = "org.freedesktop.login1";
constexpr int kCallTimeoutMs = 2000;

// Missing properties keep defaults that fail the test: not active, remote, and empty type and
// class. Only Class "user" with an x11, wayland or mir Type passes, so greeter and text-console
// sessions are excluded.
bool isActiveLocalDesktop(GDBusConnection* bus, const char* sessionPath) {
    GError* error = nullptr;
    GVariant* reply =
        g_dbus_connection_call_sync(bus, kLogin1, sessionPath, "org.freedesktop.DBus.Properties", "GetAll",
                                    g_variant_new("(s)", "org.freedesktop.login1.Session"), G_VARIANT_TYPE("(a{sv})"),
                                    G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error);
    if (!reply) {
        g_clear_error(&error);
        return false;
    }
    GVariant* props = g_variant_get_child_value(reply, 0);
    gboolean active = FALSE, remote = TRUE;
    const char* type = "";
    const char* kind = "";
    g_variant_lookup(props, "Active", "b", &active);
    g_variant_lookup(props, "Remote", "b", &remote);
    // "&s" borrows the string from props; both strings are copied into std::string before props is
    // unreferenced.
    g_variant_lookup(props, "Type", "&s", &type);
    g_variant_lookup(props, "Class", "&s", &kind);
    std::string t = type, c = kind;
    bool desktop = active && !remote && c == "user" && (t == "x11" || t == "wayland" || t == "mir");
    g_variant_unref(props);
    g_variant_unref(reply);
    return desktop;
}

}  // namespace

std::optional<uint32_t> activeGraphicalSessionUser() {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
    if (!bus) {
        g_clear_error(&error);
        return std::nullopt;
    }
    GVariant* reply = g_dbus_connection_call_sync(
        bus, kLogin1, "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "ListSessions", nullptr,
        G_VARIANT_TYPE("(a(susso))"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error);
    std::optional<uint32_t> owner;
    if (reply) {
        GVariantIter* sessions = nullptr;
        g_variant_get(reply, "(a(susso))", &sessions);
        const char *id, *name, *seat, *path;
        guint32 uid = 0;
        // Stops at the first qualifying session in listing order; uid 0 is skipped before any
        // property call is made.
        while (!owner && g_variant_iter_loop(sessions, "(&su&s&s&o)", &id, &uid, &name, &seat, &path)) {
            if (uid != 0 && isActiveLocalDesktop(bus, path)) owner = uid;
        }
        g_variant_iter_free(sessions);
        g_variant_unref(reply);
    } else {
        g_clear_error(&error);
    }
    g_object_unref(bus);
    return owner;
}

}  // namespace platform

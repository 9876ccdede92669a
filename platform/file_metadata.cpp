/*
 * Marks a file as a trusted launcher through GIO. It first asks which writable attribute
 * namespaces the file offers. Only when "metadata" is among them does it set metadata::trusted to
 * "true", and it turns the outcome into a TrustMark.
 */
#include "platform/file_metadata.h"

#include <gio/gio.h>

#include <cstring>

namespace platform {

TrustMark markTrustedLauncher(const std::string& path, std::string* error) {
    GFile* file = g_file_new_for_path(path.c_str());
    // Only the session's metadata service offers the namespace; the local file system has none.
    bool supported = false;
    // A failed query leaves supported false, which gives Unsupported rather than Failed.
    if (GFileAttributeInfoList* spaces = g_file_query_writable_namespaces(file, nullptr, nullptr)) {
        for (int i = 0; i < spaces->n_infos; ++i)
            if (std::strcmp(spaces->infos[i].name, "metadata") == 0) supported = true;
        g_file_attribute_info_list_unref(spaces);
    }
    TrustMark result = TrustMark::Unsupported;
    if (supported) {
        GError* err = nullptr;
        if (g_file_set_attribute_string(file, "metadata::trusted", "true", G_FILE_QUERY_INFO_NONE, nullptr, &err)) {
            result = TrustMark::Marked;
        } else {
            result = TrustMark::Failed;
            // A fixed text fills error when GIO gives no message; error is left untouched on the
            // other outcomes.
            if (error) *error = err && err->message ? err->message : "metadata::trusted refused";
        }
        if (err) g_error_free(err);
    }
    g_object_unref(file);
    return result;
}

}  // namespace platform

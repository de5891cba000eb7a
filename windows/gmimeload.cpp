// GMime, opened on first use rather than at start (see playback/engine/lazylibrary.h): it
// brings a dozen libraries (GIO, GObject, GPGME ...) that only sending a mail needs.
// GLib's own functions come from GLib, which the interface's libraries load anyway.
//
// A GMime or GObject function the program starts to use is added below; until it is, the
// link fails with its name.
#include <gmime/gmime.h>

#include "playback/engine/lazylibrary.h"

namespace {

// The library the build linked against, by the name its loader entry carries; GObject's
// functions are found through it too, among the libraries it needs.
zengine::LazyLibraries& Gmime() {
  static zengine::LazyLibraries libraries("GMime", {ZOVALIS_GMIME_SONAME});
  return libraries;
}

}  // namespace

#define ZOVALIS_GMIME_CALL(ret, name, params, args) ZOVALIS_LAZY_CALL(Gmime(), ret, name, params, args)

ZOVALIS_GMIME_CALL(void, g_object_unref, (gpointer object), (object))
ZOVALIS_GMIME_CALL(GTypeInstance *, g_type_check_instance_cast, (GTypeInstance *instance, GType iface_type), (instance, iface_type))
ZOVALIS_GMIME_CALL(void, g_mime_init, (void), ())
ZOVALIS_GMIME_CALL(GMimeDataWrapper *, g_mime_data_wrapper_new_with_stream, (GMimeStream *stream, GMimeContentEncoding encoding), (stream, encoding))
ZOVALIS_GMIME_CALL(GMimeMessage *, g_mime_message_new, (gboolean pretty_headers), (pretty_headers))
ZOVALIS_GMIME_CALL(void, g_mime_message_add_mailbox, (GMimeMessage *message, GMimeAddressType type, const char *name, const char *addr), (message, type, name, addr))
ZOVALIS_GMIME_CALL(void, g_mime_message_set_date, (GMimeMessage *message, GDateTime *date), (message, date))
ZOVALIS_GMIME_CALL(void, g_mime_message_set_message_id, (GMimeMessage *message, const char *message_id), (message, message_id))
ZOVALIS_GMIME_CALL(void, g_mime_message_set_mime_part, (GMimeMessage *message, GMimeObject *mime_part), (message, mime_part))
ZOVALIS_GMIME_CALL(void, g_mime_message_set_subject, (GMimeMessage *message, const char *subject, const char *charset), (message, subject, charset))
ZOVALIS_GMIME_CALL(void, g_mime_multipart_add, (GMimeMultipart *multipart, GMimeObject *part), (multipart, part))
ZOVALIS_GMIME_CALL(GMimeMultipart *, g_mime_multipart_new_with_subtype, (const char *subtype), (subtype))
ZOVALIS_GMIME_CALL(GType, g_mime_object_get_type, (void), ())
ZOVALIS_GMIME_CALL(void, g_mime_object_set_header, (GMimeObject *object, const char *header, const char *value, const char *charset), (object, header, value, charset))
ZOVALIS_GMIME_CALL(char *, g_mime_object_to_string, (GMimeObject *object, GMimeFormatOptions *options), (object, options))
ZOVALIS_GMIME_CALL(GMimePart *, g_mime_part_new_with_type, (const char *type, const char *subtype), (type, subtype))
ZOVALIS_GMIME_CALL(void, g_mime_part_set_content, (GMimePart *mime_part, GMimeDataWrapper *content), (mime_part, content))
ZOVALIS_GMIME_CALL(void, g_mime_part_set_content_encoding, (GMimePart *mime_part, GMimeContentEncoding encoding), (mime_part, encoding))
ZOVALIS_GMIME_CALL(void, g_mime_part_set_filename, (GMimePart *mime_part, const char *filename), (mime_part, filename))
ZOVALIS_GMIME_CALL(GMimeStream *, g_mime_stream_fs_open, (const char *path, int flags, int mode, GError **err), (path, flags, mode, err))
ZOVALIS_GMIME_CALL(GMimeTextPart *, g_mime_text_part_new_with_subtype, (const char *subtype), (subtype))
ZOVALIS_GMIME_CALL(void, g_mime_text_part_set_text, (GMimeTextPart *mime_part, const char *text), (mime_part, text))
ZOVALIS_GMIME_CALL(char *, g_mime_utils_generate_message_id, (const char *fqdn), (fqdn))

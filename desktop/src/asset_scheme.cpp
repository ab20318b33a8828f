/*
 * Answers the web view's requests for the custom scheme from embedded assets. registerAssetScheme
 * installs serveAsset as the handler and marks the scheme secure and CORS-enabled. Each request
 * then looks up one asset and decompresses it. The asset is streamed back with its media type and
 * headers, or the request is finished with a GIO not-found or invalid-data error.
 */
#include "asset_scheme.h"

#include <string>

#include "asset_catalog.h"
#include "native/mime_types.h"

namespace pawnforge::desktop {
namespace {

void answerNotFound(WebKitURISchemeRequest* request, const char* path) {
  GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found: %s", path);
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void serveAsset(WebKitURISchemeRequest* request, gpointer) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  // A request without a path is treated as "/", which findAsset resolves to index.html.
  const EmbeddedAsset* asset = findAsset(path ? path : "/");
  if (!asset) return answerNotFound(request, path ? path : "/");
  auto body = decompressAsset(*asset);
  if (!body) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_INVALID_DATA, body.error().c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }

  // The body moves to the heap so the GBytes can point at its buffer without a copy. The free
  // function deletes the string when the last reference to the bytes goes.
  auto* owned = new std::string(std::move(*body));
  GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                             [](gpointer data) { delete static_cast<std::string*>(data); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, 200, nullptr);
  const std::string mimeType(native::mediaTypeFor(asset->path));
  webkit_uri_scheme_response_set_content_type(response, mimeType.c_str());
  // Also in the header list, where fetch() reads it.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", mimeType.c_str());
  // The app's own origin is allowed, so fetches made by the page pass the CORS check.
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", kAppOrigin);
  soup_message_headers_append(headers, "Cache-Control", "no-cache");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
  // Once the request is finished, this function drops its own references. The heap string lives on
  // until WebKit releases the stream and bytes.
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

}  // namespace

void registerAssetScheme(WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, kAssetScheme, serveAsset, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kAssetScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAssetScheme);
}

}  // namespace pawnforge::desktop

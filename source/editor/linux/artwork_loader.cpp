/*
 * Turns the two embedded PNG images into Cairo surfaces and passes them on to be assembled into
 * the artwork. Each image is read through a cursor over its bytes, decoded, and repainted into a
 * new ARGB32 surface that the resulting image owns. The disc finder goes along as a callback that
 * reads the knob face's pixels straight from its surface.
 */
#include "artwork_loader.h"

#include <cairo.h>

#include <cstring>
#include <span>

#include "artwork_data.h"
#include "cairo_canvas.h"

namespace lumeokit::x11 {

namespace {

struct Reader {
    std::span<const unsigned char> bytes;
    size_t offset = 0;
};

// All or nothing: with 10 bytes left, a request for 16 fails without copying or moving the offset.
// The offset therefore never passes the size, and the subtraction cannot wrap.
cairo_status_t readBytes(void* closure, unsigned char* out, unsigned int length) {
    auto* reader = static_cast<Reader*>(closure);
    if (reader->bytes.size() - reader->offset < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, reader->bytes.data() + reader->offset, length);
    reader->offset += length;
    return CAIRO_STATUS_SUCCESS;
}

// Always 32-bit ARGB: an image without alpha decodes to RGB24, whose fourth byte is undefined.
std::unique_ptr<CairoImage> decode(std::span<const unsigned char> png) {
    Reader reader{png};
    cairo_surface_t* decoded = cairo_image_surface_create_from_png_stream(readBytes, &reader);
    if (cairo_surface_status(decoded) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(decoded);
        return nullptr;
    }
    const int w = cairo_image_surface_get_width(decoded), h = cairo_image_surface_get_height(decoded);
    cairo_surface_t* argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(argb);
    cairo_set_source_surface(cr, decoded, 0, 0);
    // SOURCE copies the pixels with their alpha instead of blending them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(decoded);
    // Cairo ignores drawing on a surface that failed to be created, so the failure can be caught
    // this late.
    if (cairo_surface_status(argb) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(argb);
        return nullptr;
    }
    // Pending drawing must reach memory before findFaceDisc reads the pixels directly.
    cairo_surface_flush(argb);
    return std::make_unique<CairoImage>(argb);
}

std::optional<FaceDisc> findFaceDisc(const CairoImage& face) {
    cairo_surface_t* s = face.surface();
    return analyzeKnobFace(cairo_image_surface_get_data(s), face.width(), face.height(),
                           cairo_image_surface_get_stride(s));
}

}  // namespace

std::unique_ptr<Artwork> loadArtwork() {
    return assembleArtwork(decode(embeddedBackground()), decode(embeddedKnobFace()), findFaceDisc);
}

}  // namespace lumeokit::x11

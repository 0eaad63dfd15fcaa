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

cairo_surface_t* checked(cairo_surface_t* surface) {
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) return surface;
    cairo_surface_destroy(surface);
    return nullptr;
}

// The two full-size images are always 32-bit ARGB: one without alpha decodes to RGB24, whose fourth
// byte is undefined, and the knob face's alpha is analysed. A panel is opaque and copied as it decodes.
cairo_surface_t* asArgb32(cairo_surface_t* decoded) {
    const int w = cairo_image_surface_get_width(decoded), h = cairo_image_surface_get_height(decoded);
    cairo_surface_t* argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(argb);
    cairo_set_source_surface(cr, decoded, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(decoded);
    if (!checked(argb)) return nullptr;
    cairo_surface_flush(argb);
    return argb;
}

class EmbeddedArtwork : public ArtworkSource {
public:
    std::unique_ptr<Image> decode(int imageId) override {
        const std::span<const unsigned char> png = embeddedImage(imageId);
        if (png.empty()) return nullptr;
        Reader reader{png};
        cairo_surface_t* decoded = checked(cairo_image_surface_create_from_png_stream(readBytes, &reader));
        if (decoded && (imageId == kBackgroundImageId || imageId == kKnobFaceImageId)) decoded = asArgb32(decoded);
        return decoded ? std::make_unique<CairoImage>(decoded) : nullptr;
    }

    std::optional<FaceDisc> findFaceDisc(const Image& knobFace) override {
        cairo_surface_t* s = static_cast<const CairoImage&>(knobFace).surface();
        return analyzeKnobFace(cairo_image_surface_get_data(s), knobFace.width(), knobFace.height(),
                               cairo_image_surface_get_stride(s));
    }
};

}  // namespace

// The images are part of the module's code, checked by its tests, so nothing is decoded before it is
// drawn: a view of a common size never decodes the full-size images at all.
std::unique_ptr<Artwork> loadArtwork() { return std::make_unique<Artwork>(std::make_unique<EmbeddedArtwork>()); }

}  // namespace lumeokit::x11

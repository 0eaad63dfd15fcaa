#include "artwork_loader.h"

#include <cstring>

#include "gdiplus_canvas.h"

namespace lumeokit::win32 {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

// GDI+ reads the image lazily from its stream, so the bytes go into a block the stream owns.
std::unique_ptr<GdiplusImage> decodeResource(HMODULE module, int id) {
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    if (!resource) return nullptr;
    const DWORD size = SizeofResource(module, resource);
    // An empty resource skips loading and ends at the null check below.
    HGLOBAL loaded = size ? LoadResource(module, resource) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) return nullptr;

    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block) return nullptr;
    void* copy = GlobalLock(block);
    if (!copy) {
        GlobalFree(block);
        return nullptr;
    }
    std::memcpy(copy, bytes, size);
    GlobalUnlock(block);

    IStream* stream = nullptr;
    // TRUE makes the stream free the block on its last release. Only when this call fails must the
    // block be freed by hand.
    if (FAILED(CreateStreamOnHGlobal(block, TRUE, &stream))) {
        GlobalFree(block);
        return nullptr;
    }
    GpBitmap* bitmap = nullptr;
    if (GdipCreateBitmapFromStream(stream, &bitmap) != Ok || !bitmap) {
        stream->Release();
        return nullptr;
    }
    return std::make_unique<GdiplusImage>(bitmap, stream);
}

class ResourceArtwork : public ArtworkSource {
public:
    explicit ResourceArtwork(HMODULE module) : module_(module) {}

    std::unique_ptr<Image> decode(int imageId) override { return decodeResource(module_, imageId); }

    std::optional<FaceDisc> findFaceDisc(const Image& knobFace) override {
        const auto& face = static_cast<const GdiplusImage&>(knobFace);
        const GpRect whole{0, 0, face.width(), face.height()};
        BitmapData data{};
        if (GdipBitmapLockBits(face.bitmap(), &whole, ImageLockModeRead, PixelFormat32bppARGB, &data) != Ok) return {};
        const auto disc = analyzeKnobFace(static_cast<const uint8_t*>(data.Scan0), face.width(), face.height(),
                                          data.Stride);
        GdipBitmapUnlockBits(face.bitmap(), &data);
        return disc;
    }

private:
    HMODULE module_;
};

}  // namespace

// A module's resources can be replaced after it was built, so attaching checks the full-size images
// as before; views of the common sizes then draw only their scaled panels.
std::unique_ptr<Artwork> loadArtwork(HMODULE module) {
    auto artwork = std::make_unique<Artwork>(std::make_unique<ResourceArtwork>(module));
    return artwork->originals() ? std::move(artwork) : nullptr;
}

}  // namespace lumeokit::win32

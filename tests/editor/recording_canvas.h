// A drawing device that records every primitive call, so tests can check geometry, colours and order.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "editor/canvas.h"

namespace lumeokit::testing {

// Calls made on a layer's canvas end up in one list held by the device, each tagged with its
// layer's number, so the order across several layers is kept. The device creates a layer, the
// layer opens a canvas, and the canvas appends to the device's list. Layers and canvases hold
// plain references to the device, which must therefore outlive them. Nothing is rasterised: a test
// reads the arguments back from the list.
struct DrawCall {
    int layer;              // which layer was drawn on (creation order, from 0)
    std::string op;         // primitive name
    // The layout depends on op: a line from (1, 2) to (3, 4) with a pen of width 5 gives {1, 2, 3,
    // 4, 5}.
    std::vector<float> at;  // coordinates and sizes in argument order
    std::vector<Argb> colours;
    std::u16string text;
    bool flag = false;  // bold, dotted, high-quality compositing
};

class RecordingDevice : public PaintDevice {
public:
    std::vector<DrawCall> calls;
    // Requested sizes, indexed by layer id. A layer that is made to fail still gets its entry here
    // with the size asked for.
    std::vector<std::pair<int, int>> layersCreated;
    std::vector<int> presented;
    // Read at each createLayer call, so set it before the layer that should fail; layers created
    // earlier keep their size.
    bool failLayers = false;

    std::unique_ptr<Layer> createLayer(int width, int height) override;
    void present(const Layer& frame) override;

    // Gives copies in call order, so drawing after this call does not change the result. An id
    // without calls gives an empty vector.
    std::vector<DrawCall> on(int layer) const {
        std::vector<DrawCall> out;
        for (const auto& c : calls)
            if (c.layer == layer) out.push_back(c);
        return out;
    }
};

class RecordingLayer : public Layer {
public:
    RecordingLayer(RecordingDevice& device, int id, int w, int h) : device_(device), id_(id), w_(w), h_(h) {}
    int width() const override { return w_; }
    int height() const override { return h_; }
    int id() const { return id_; }
    std::unique_ptr<Canvas> open() override;

private:
    RecordingDevice& device_;
    int id_, w_, h_;
};

class RecordingCanvas : public Canvas {
public:
    RecordingCanvas(RecordingDevice& device, int layer) : device_(device), layer_(layer) {}

    void clear(Argb c) override { add("clear", {}, {c}); }
    void copyLayer(const Layer& l) override {
        // The cast is unchecked: the source must be a RecordingLayer. Its id ties this call to the
        // entries of the layer it copies from.
        add("copyLayer", {static_cast<float>(static_cast<const RecordingLayer&>(l).id())}, {});
    }
    void copyImage(const Image& image) override {
        add("copyImage", {static_cast<float>(image.width()), static_cast<float>(image.height())}, {});
    }
    void useDesignSpace(int w, int h) override {
        add("useDesignSpace", {static_cast<float>(w), static_cast<float>(h)}, {});
    }
    void save() override { add("save", {}, {}); }
    void restore() override { add("restore", {}, {}); }
    void translate(float dx, float dy) override { add("translate", {dx, dy}, {}); }
    void scale(float sx, float sy) override { add("scale", {sx, sy}, {}); }
    void fillRect(const RectF& r, Argb c) override { add("fillRect", {r.x, r.y, r.w, r.h}, {c}); }
    void fillGradient(const RectF& r, const Argb (&c)[3]) override {
        add("fillGradient", {r.x, r.y, r.w, r.h}, {c[0], c[1], c[2]});
    }
    void drawLine(PointF a, PointF b, const Pen& p) override {
        add("line", {a.x, a.y, b.x, b.y, p.width}, {p.colour}, p.dotted);
    }
    void drawBezier(PointF a, PointF b, PointF c, PointF d, const Pen& p) override {
        add("bezier", {a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y, p.width}, {p.colour}, p.dotted);
    }
    void drawArc(const RectF& r, float start, float sweep, const Pen& p) override {
        add("arc", {r.x, r.y, r.w, r.h, start, sweep, p.width}, {p.colour}, p.dotted);
    }
    void drawEllipse(const RectF& r, const Pen& p) override {
        add("ellipse", {r.x, r.y, r.w, r.h, p.width}, {p.colour}, p.dotted);
    }
    void drawRectangle(const RectF& r, const Pen& p) override {
        add("rectangle", {r.x, r.y, r.w, r.h, p.width}, {p.colour}, p.dotted);
    }
    void drawRoundedBox(const RectF& r, Argb fill, Argb outline, float radius) override {
        // The fill comes first and the outline second in colours.
        add("roundedBox", {r.x, r.y, r.w, r.h, radius}, {fill, outline});
    }
    void fillRoundedBox(const RectF& r, Argb fill, float radius) override {
        add("fillRoundedBox", {r.x, r.y, r.w, r.h, radius}, {fill});
    }
    void drawText(std::u16string_view text, const RectF& r, float size, Argb c, bool bold, TextAlign a) override {
        add("text", {r.x, r.y, r.w, r.h, size, static_cast<float>(a)}, {c}, bold);
        // Must follow add, because back() is the entry just pushed. The view is copied into a
        // string, so the record does not depend on the caller's buffer.
        device_.calls.back().text = std::u16string(text);
    }
    void drawImage(const Image& image, const RectF& r, bool hq) override {
        // Only the image's width is recorded, so two images of equal width look the same here.
        add("image", {r.x, r.y, r.w, r.h, static_cast<float>(image.width())}, {}, hq);
    }

private:
    void add(std::string op, std::vector<float> at, std::vector<Argb> colours, bool flag = false) {
        // The values follow the field order of DrawCall; the empty braces are text, which drawText
        // fills in afterwards.
        device_.calls.push_back({layer_, std::move(op), std::move(at), std::move(colours), {}, flag});
    }
    RecordingDevice& device_;
    int layer_;
};

inline std::unique_ptr<Layer> RecordingDevice::createLayer(int width, int height) {
    layersCreated.push_back({width, height});
    // Taken after the push, so the first layer sees a size of 1 and gets id 0.
    const int id = static_cast<int>(layersCreated.size()) - 1;
    // Failure is a 0 x 0 layer rather than a null pointer; the caller notices it when open()
    // returns null.
    return failLayers ? std::make_unique<RecordingLayer>(*this, id, 0, 0)
                      : std::make_unique<RecordingLayer>(*this, id, width, height);
}

inline void RecordingDevice::present(const Layer& frame) {
    presented.push_back(static_cast<const RecordingLayer&>(frame).id());
}

inline std::unique_ptr<Canvas> RecordingLayer::open() {
    // A layer requested with a zero side ends here too, even when failLayers is off.
    if (w_ == 0 || h_ == 0) return nullptr;
    return std::make_unique<RecordingCanvas>(device_, id_);
}

}  // namespace lumeokit::testing

#include "platform/ImageEncoder.h"

#include "platform/OutputProfiles.h"
#include "platform/ReplacingFile.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>
#include <vips/vips8>

namespace vellora::platform {

namespace {

// Bytes of one band of painted rows, unless libvips' buffer takes more rows.
constexpr qint64 kBandBytes = qint64(16) << 20;

// The most writing one image may hold at once. A wider image's rows would take more:
// the program would grow by gigabytes, and a machine short of memory would end it.
constexpr qint64 kWriteBytes = qint64(448) << 20;

void setError(QString *errorText, const QString &text)
{
    if (errorText)
        *errorText = text;
}

const char *formatName(ImageFileFormat format)
{
    return format == ImageFileFormat::Jpeg ? "JPEG" : format == ImageFileFormat::Tiff ? "TIFF" : "PNG";
}

quint32 argbAt(const uchar *row, int x)
{
    quint32 p;
    std::memcpy(&p, row + qsizetype(x) * 4, 4);
    return p;
}

bool anyTransparency(const uchar *data, int width, int height, qsizetype stride)
{
    for (int y = 0; y < height; ++y) {
        const uchar *row = data + y * stride;
        for (int x = 0; x < width; ++x)
            if ((argbAt(row, x) >> 24) != 0xff)
                return true;
    }
    return false;
}

// sRGB's tone curve both ways, for gray made on the way to libvips: 8-bit values to
// linear light in 16 bits, and linear light back to 8 bits.
struct SrgbCurve
{
    std::array<quint16, 256> linear{};
    std::vector<uchar> encoded = std::vector<uchar>(65536);

    SrgbCurve()
    {
        for (int v = 0; v < 256; ++v) {
            const double c = v / 255.0;
            const double l = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
            linear[size_t(v)] = quint16(std::lround(l * 65535.0));
        }
        for (int i = 0; i < 65536; ++i) {
            const double l = i / 65535.0;
            const double c = l <= 0.0031308 ? l * 12.92 : 1.055 * std::pow(l, 1.0 / 2.4) - 0.055;
            encoded[size_t(i)] = uchar(std::clamp<long>(std::lround(c * 255.0), 0, 255));
        }
    }
    static const SrgbCurve &get()
    {
        static const SrgbCurve curve;
        return curve;
    }
    // The luminance of an sRGB colour (Rec. 709 weights on linear light), in sRGB's curve.
    uchar gray(int r, int g, int b) const
    {
        const quint32 y =
            (13933u * linear[size_t(r)] + 46871u * linear[size_t(g)] + 4732u * linear[size_t(b)] + 32768u) >> 16;
        return encoded[y];
    }
};

// What the rows handed to libvips hold.
enum class FedPixels { Rgb, Gray };

// One row as libvips takes it: interleaved 8-bit RGB or gray, with alpha when kept.
// Flattened pixels are the premultiplied colour over white: c + (255 - a). Kept alpha
// is unpremultiplied.
template <FedPixels pixels, bool keepAlpha>
void toInterleaved(const uchar *row, int left, int width, uchar *o)
{
    [[maybe_unused]] const SrgbCurve &curve = SrgbCurve::get();
    for (int x = left; x < left + width; ++x) {
        const quint32 p = argbAt(row, x);
        const int a = int(p >> 24);
        int c[3] = {int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff)};
        for (int &v : c) {
            if constexpr (keepAlpha)
                v = a == 0 ? 0 : std::min(255, (v * 255 + a / 2) / a);
            else
                v = std::min(255, v + 255 - a);
        }
        if constexpr (pixels == FedPixels::Gray) {
            *o++ = curve.gray(c[0], c[1], c[2]);
        } else {
            *o++ = uchar(c[0]);
            *o++ = uchar(c[1]);
            *o++ = uchar(c[2]);
        }
        if constexpr (keepAlpha)
            *o++ = uchar(a);
    }
}

void toInterleaved(const uchar *row, int left, int width, FedPixels pixels, bool keepAlpha, uchar *o)
{
    if (pixels == FedPixels::Gray)
        keepAlpha ? toInterleaved<FedPixels::Gray, true>(row, left, width, o)
                  : toInterleaved<FedPixels::Gray, false>(row, left, width, o);
    else
        keepAlpha ? toInterleaved<FedPixels::Rgb, true>(row, left, width, o)
                  : toInterleaved<FedPixels::Rgb, false>(row, left, width, o);
}

// How libvips writes an image of this width: each of its threads asks for `tileRows`
// rows at a time, and the rows reach the file through two buffers of `bufferRows` rows.
struct VipsStrips
{
    int tileRows = 1;
    int bufferRows = 1;
};

// libvips' thread count is one setting for the whole process, and a write reads it as it
// starts twice over: for its number of threads, and for the height of the two buffers its
// rows reach the file through, which grow with it (1152 rows at 64 threads) whatever
// thread count the image carries. So a write's count is chosen for its page, not taken
// from the machine: it is set while the write starts, one write at a time, and put back
// once libvips asks for the first rows. Pipelines that other threads start meanwhile run
// with that count too; an export's picture decodes carry a count of their own.
class WriteThreads
{
public:
    // Waits while another write starts, then sets libvips' count to `threads`.
    explicit WriteThreads(int threads)
    {
        std::unique_lock lock(s_mutex);
        s_free.wait(lock, [] { return !s_held; });
        s_held = true;
        s_saved = vips_concurrency_get();
        vips_concurrency_set(threads);
        m_held = true;
    }
    ~WriteThreads() { release(); }
    WriteThreads(const WriteThreads &) = delete;
    WriteThreads &operator=(const WriteThreads &) = delete;

    // Puts the count back; any thread, the first call only.
    void release()
    {
        if (!m_held.exchange(false))
            return;
        std::lock_guard lock(s_mutex);
        vips_concurrency_set(s_saved);
        s_held = false;
        s_free.notify_all();
    }

    // libvips' own count: the machine's threads, or VIPS_CONCURRENCY.
    static int machine()
    {
        std::unique_lock lock(s_mutex);
        s_free.wait(lock, [] { return !s_held; });
        return std::max(vips_concurrency_get(), 1);
    }

    // How libvips writes an image `width` pixels wide with `threads`.
    static VipsStrips strips(int width, int threads)
    {
        VipsImage *probe = vips_image_new();
        vips_image_init_fields(probe, width, 1, 3, VIPS_FORMAT_UCHAR, VIPS_CODING_NONE, VIPS_INTERPRETATION_sRGB, 1.0,
                               1.0);
        vips_image_pipelinev(probe, VIPS_DEMAND_STYLE_FATSTRIP, nullptr);
        int tileWidth = 0;
        VipsStrips strips;
        {
            WriteThreads counting(threads);
            vips_get_tile_size(probe, &tileWidth, &strips.tileRows, &strips.bufferRows);
        }
        g_object_unref(probe);
        strips.tileRows = std::max(strips.tileRows, 1);
        strips.bufferRows = std::max(strips.bufferRows, strips.tileRows);
        return strips;
    }

private:
    static inline std::mutex s_mutex;
    static inline std::condition_variable s_free;
    static inline bool s_held = false;
    static inline int s_saved = 0;
    std::atomic<bool> m_held{false};
};

// What writing an image holds at once, every part of it as wide as the image.
struct WritePlan
{
    int bandRows = 0; // 0: the image cannot be written within kWriteBytes
    int threads = 1;
    int stripRows = 0; // TIFF: rows a strip
    qint64 bytes = 0;
};

// Rows of a TIFF strip: libvips gathers a strip's rows, and libtiff its encoded bytes,
// before the strip reaches the file. Strips of a wide image are lower, so that they take
// no more than a band.
int tiffStripRows(qint64 width, int fileBands)
{
    constexpr int most = 128, least = 16;
    const qint64 rows = kBandBytes / (width * fileBands) / least * least;
    return int(std::clamp<qint64>(rows, least, most));
}

// The most libvips threads one write takes. Beyond a few they would only wait: the page
// is painted on one thread and handed over one request at a time, and the file is
// compressed on one more; only the conversion to CMYK runs on them side by side.
constexpr int kMostWriteThreads = 4;

WritePlan planWriting(const QSize &size, const ImageEncoding &encoding, ImageColorModel model, int bandRows,
                      int machineThreads)
{
    const bool alphaPossible = encoding.format != ImageFileFormat::Jpeg && model != ImageColorModel::Cmyk;
    const int alphaBands = alphaPossible ? 1 : 0;
    // The rows handed to libvips, and those of the file.
    const int fedBands = (model == ImageColorModel::Gray ? 1 : 3) + alphaBands;
    const int fileBands = (model == ImageColorModel::Cmyk ? 4 : fedBands);
    // Each thread's rows on their way: the handed-over ones where a conversion follows.
    const int threadBytes = model == ImageColorModel::Cmyk ? fedBands + fileBands : fedBands;
    const qint64 width = size.width();
    const auto held = [&size](qint64 r) { return std::min<qint64>(r, size.height()); };
    const int stripRows = encoding.format == ImageFileFormat::Tiff ? tiffStripRows(width, fileBands) : 0;

    const auto planFor = [&](int threads) {
        const VipsStrips strips = WriteThreads::strips(size.width(), threads);
        const auto bytesWith = [&](qint64 rows) {
            return 2 * held(rows) * width * 4 + 2 * held(strips.bufferRows) * width * fileBands
                   + threads * held(strips.tileRows) * width * threadBytes + 2 * held(stripRows) * width * fileBands;
        };
        // Two bands over libvips' buffer, so rows asked for out of order are never painted
        // twice; where that takes too much, bands that each lie within one request.
        qint64 rows = bandRows;
        if (rows <= 0) {
            const qint64 bandBytesRows = std::max<qint64>(kBandBytes / (width * 4), 1);
            rows = std::max<qint64>(strips.bufferRows, bandBytesRows);
            if (bytesWith(rows) > kWriteBytes) {
                rows = std::min<qint64>(bandBytesRows, strips.tileRows);
                while (strips.tileRows % rows != 0)
                    --rows;
            }
        }
        const qint64 bytes = bytesWith(rows);
        return WritePlan{bytes <= kWriteBytes ? int(held(rows)) : 0, threads, stripRows, bytes};
    };

    // Fewer threads for a wider page; whether a page can be written at all does not
    // depend on the machine.
    WritePlan plan;
    for (int threads = std::clamp(machineThreads, 1, kMostWriteThreads); threads >= 1; --threads) {
        plan = planFor(threads);
        if (plan.bandRows > 0)
            break;
    }
    return plan;
}

// The file libvips writes into, as a target of our own: a write that fails keeps the
// system's reason (a full disk says "No space left on device"), where libvips' own
// descriptor target would pass on only a chain of its messages; and a write given up
// fails at its next bytes, so libvips stops compressing rows nobody will keep.
class DescriptorTarget
{
public:
    explicit DescriptorTarget(int descriptor) : m_descriptor(descriptor)
    {
        VipsTargetCustom *custom = vips_target_custom_new();
        g_signal_connect(custom, "write", G_CALLBACK(&DescriptorTarget::write), this);
        // TIFF goes back over what it wrote.
        g_signal_connect(custom, "read", G_CALLBACK(&DescriptorTarget::read), this);
        g_signal_connect(custom, "seek", G_CALLBACK(&DescriptorTarget::seek), this);
        m_target = vips::VTarget(VIPS_TARGET(custom));
    }

    vips::VTarget &target() { return m_target; }
    // The system's error of the first write that failed; 0 when none did.
    int writeError() const { return m_writeError.load(); }
    // Any thread: every later write fails.
    void abandon() { m_abandoned = true; }

private:
    static gint64 write(VipsTargetCustom *, const void *data, gint64 length, DescriptorTarget *self)
    {
        if (self->m_abandoned)
            return -1;
        const char *bytes = static_cast<const char *>(data);
        gint64 left = length;
        while (left > 0) {
            const ssize_t written = ::write(self->m_descriptor, bytes, size_t(left));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                int expected = 0;
                self->m_writeError.compare_exchange_strong(expected, written < 0 ? errno : ENOSPC);
                return -1;
            }
            bytes += written;
            left -= written;
        }
        return length;
    }
    static gint64 read(VipsTargetCustom *, void *buffer, gint64 length, DescriptorTarget *self)
    {
        if (self->m_abandoned)
            return -1;
        ssize_t got;
        do {
            got = ::read(self->m_descriptor, buffer, size_t(length));
        } while (got < 0 && errno == EINTR);
        return got;
    }
    static gint64 seek(VipsTargetCustom *, gint64 offset, int whence, DescriptorTarget *self)
    {
        return ::lseek(self->m_descriptor, off_t(offset), whence);
    }

    int m_descriptor;
    std::atomic<int> m_writeError{0};
    std::atomic<bool> m_abandoned{false};
    vips::VTarget m_target{nullptr};
};

// How often the painting thread looks at the stop request while libvips asks for no
// rows (it compresses, or waits for the file).
constexpr auto kStopPoll = std::chrono::milliseconds(20);

// Hands painted bands from the thread that paints (the caller's, where its drawing
// objects live) to libvips' threads, which encode on a thread of their own. libvips asks
// for rows through generate(); the painting thread serves one band at a time in serve().
// Two bands are kept, so rows asked for again near a band border are not painted twice.
// A band that cannot be painted, or a stop request, gives the writing up at once.
class BandFeed
{
public:
    BandFeed(const QSize &size, int bandRows, FedPixels pixels, const RowPainter &paint,
             const WriteStopQuery &stopRequested, DescriptorTarget &output)
        : m_size(size)
        , m_bandRows(bandRows)
        , m_pixels(pixels)
        , m_paint(paint)
        , m_stopRequested(stopRequested)
        , m_output(output)
    {
    }
    // libvips' threads finish through glib's own locks, which race checkers do not see:
    // taking the lock their last request let go of shows that they are done with us.
    ~BandFeed() { std::lock_guard serving(m_serving); }

    int bandRows() const { return m_bandRows; }
    int bandCount() const { return (m_size.height() + m_bandRows - 1) / m_bandRows; }
    bool keepsAlpha() const { return m_keepAlpha; }
    QString failure() const { return m_failure; }

    // The painting thread, before encoding: whether any painted pixel is transparent.
    // Stops at the first one; the bands painted stay for the encoding.
    bool findTransparency()
    {
        for (int band = 0; band < bandCount(); ++band) {
            if (stopRequested()) {
                m_failure = stoppedText();
                return false;
            }
            Slot *slot = paintInto(band);
            if (!slot)
                return false;
            if (anyTransparency(slot->bytes(), m_size.width(), rowsOf(band), stride()))
                m_keepAlpha = true;
            if (m_keepAlpha)
                break;
        }
        return true;
    }

    // Run once, on libvips' first request for rows: its write has started by then.
    void onFirstRequest(std::function<void()> started) { m_started = std::move(started); }

    // libvips' threads: fills the region with the rows asked for, waiting for the
    // painting thread to paint the bands they lie in.
    static int generate(VipsRegion *out, void *, void *feed, void *, gboolean *)
    {
        return static_cast<BandFeed *>(feed)->fill(out) ? 0 : -1;
    }

    // The painting thread, while libvips encodes: paints the bands asked for until the
    // encoding has ended, and gives the writing up as soon as a stop is requested.
    void serve()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            const auto asked = [this] { return m_request >= 0 || m_encodingEnded; };
            if (!m_changed.wait_for(lock, kStopPoll, asked)) {
                if (!m_failed && stopRequested())
                    giveUp(stoppedText());
                continue;
            }
            if (m_request < 0)
                return;
            const int band = m_request;
            lock.unlock();
            const bool stopped = stopRequested();
            const bool painted = !stopped && paintInto(band) != nullptr;
            lock.lock();
            if (!painted)
                giveUp(stopped ? stoppedText() : m_failure);
            m_request = -1;
            m_changed.notify_all();
        }
    }

    // The encoding thread: no further band will be asked for.
    void encodingEnded()
    {
        std::lock_guard lock(m_mutex);
        m_encodingEnded = true;
        m_changed.notify_all();
    }

private:
    struct Slot
    {
        int band = -1;
        quint64 used = 0;
        std::vector<quint32> pixels; // quint32 keeps the rows aligned for cairo
        uchar *bytes() { return reinterpret_cast<uchar *>(pixels.data()); }
    };

    static QString stoppedText() { return QStringLiteral("The writing was stopped."); }
    qsizetype stride() const { return qsizetype(m_size.width()) * 4; }
    int rowsOf(int band) const { return std::min(m_bandRows, m_size.height() - band * m_bandRows); }
    bool stopRequested() const { return m_stopRequested && m_stopRequested(); }

    // With m_mutex held: no band is painted any more, the rows asked for are refused and
    // the file takes no more bytes.
    void giveUp(const QString &reason)
    {
        m_failed = true;
        if (m_failure.isEmpty())
            m_failure = reason;
        m_output.abandon();
        m_changed.notify_all();
    }

    // Paints `band` into the slot used least recently; null when it cannot be painted.
    // Only the painting thread calls it, and never while the slot is being read.
    Slot *paintInto(int band)
    {
        Slot *slot = m_slots[0].used <= m_slots[1].used ? &m_slots[0] : &m_slots[1];
        slot->band = -1;
        try {
            if (slot->pixels.empty())
                slot->pixels.resize(size_t(m_size.width()) * size_t(m_bandRows));
            const ArgbRows rows{slot->bytes(), m_size.width(), rowsOf(band), stride(), band * m_bandRows};
            if (!m_paint(rows)) {
                m_failure = QStringLiteral("The page could not be drawn.");
                return nullptr;
            }
        } catch (const std::bad_alloc &) {
            m_failure = QStringLiteral("Not enough memory to draw the image.");
            return nullptr;
        }
        slot->band = band;
        slot->used = ++m_clock;
        return slot;
    }

    Slot *painted(int band)
    {
        for (Slot &slot : m_slots)
            if (slot.band == band)
                return &slot;
        return nullptr;
    }

    // The band's slot, asked of the painting thread when it is not kept; null on failure.
    Slot *bandForRows(int band)
    {
        std::unique_lock lock(m_mutex);
        if (!painted(band) && !m_failed) {
            m_request = band;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_request < 0; });
        }
        Slot *slot = m_failed ? nullptr : painted(band);
        if (slot)
            slot->used = ++m_clock;
        return slot;
    }

    bool fill(VipsRegion *out)
    {
        const VipsRect r = out->valid;
        // One request at a time: the slot it reads is not painted over meanwhile.
        std::lock_guard serving(m_serving);
        if (m_started) {
            m_started();
            m_started = nullptr;
        }
        for (int y = r.top; y < r.top + r.height;) {
            const int band = y / m_bandRows;
            Slot *slot = bandForRows(band);
            if (!slot) {
                vips_error("VelloraImage", "%s", "the page could not be drawn");
                return false;
            }
            const int end = std::min(r.top + r.height, band * m_bandRows + rowsOf(band));
            for (; y < end; ++y) {
                const uchar *row = slot->bytes() + (y - band * m_bandRows) * stride();
                toInterleaved(row, r.left, r.width, m_pixels, m_keepAlpha,
                              reinterpret_cast<uchar *>(VIPS_REGION_ADDR(out, r.left, y)));
            }
        }
        return true;
    }

    const QSize m_size;
    const int m_bandRows;
    const FedPixels m_pixels;
    const RowPainter &m_paint;
    const WriteStopQuery &m_stopRequested;
    DescriptorTarget &m_output;
    bool m_keepAlpha = false;
    Slot m_slots[2];
    quint64 m_clock = 0;
    QString m_failure;
    std::function<void()> m_started; // under m_serving

    std::mutex m_serving;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_request = -1;
    bool m_failed = false;
    bool m_encodingEnded = false;
};

// The encoding of the fed rows into `output` as `plan` says; runs on a
// thread of its own. Empty on success, else the reason.
QString encodeFed(BandFeed &feed, const QSize &size, FedPixels pixels, bool keepAlpha, ImageColorModel model,
                  const ImageEncoding &encoding, const WritePlan &plan, DescriptorTarget &output)
{
    QString failure;
    try {
        const double pixelsPerMm =
            encoding.dotsPerInch > 0 && std::isfinite(encoding.dotsPerInch) ? encoding.dotsPerInch / 25.4 : 72.0 / 25.4;
        const bool gray = pixels == FedPixels::Gray;
        VipsImage *raw = vips_image_new();
        vips_image_init_fields(raw, size.width(), size.height(), (gray ? 1 : 3) + (keepAlpha ? 1 : 0),
                               VIPS_FORMAT_UCHAR, VIPS_CODING_NONE,
                               gray ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB, pixelsPerMm, pixelsPerMm);
        if (vips_image_pipelinev(raw, VIPS_DEMAND_STYLE_FATSTRIP, nullptr)
            || vips_image_generate(raw, nullptr, &BandFeed::generate, nullptr, &feed, nullptr)) {
            g_object_unref(raw);
            throw vips::VError();
        }
        // The images made from it keep the count.
        vips_image_set_int(raw, VIPS_META_CONCURRENCY, plan.threads);
        // What the pixels are, for other programs to show them as drawn. CMYK takes
        // the profile it is made with from the conversion.
        const QByteArray &profile = model == ImageColorModel::Gray  ? grayOutputProfile()
                                    : model == ImageColorModel::Rgb ? srgbOutputProfile()
                                                                    : QByteArray();
        if (!profile.isEmpty())
            vips_image_set_blob_copy(raw, VIPS_META_ICC_NAME, profile.constData(), size_t(profile.size()));
        vips::VImage image(raw);

        if (model == ImageColorModel::Cmyk) {
            // libvips' own CMYK profile; the drawing is sRGB.
            image = image.icc_transform(
                "cmyk", vips::VImage::option()->set("input_profile", "srgb")->set("intent", VIPS_INTENT_PERCEPTUAL));
        }

        vips::VTarget &target = output.target();
        switch (encoding.format) {
        case ImageFileFormat::Jpeg:
            // Quality 0 would silently become 75 in libvips.
            image.jpegsave_target(target, vips::VImage::option()->set("Q", std::clamp(encoding.jpegQuality, 1, 100)));
            break;
        case ImageFileFormat::Tiff: {
            VipsForeignTiffCompression compression = VIPS_FOREIGN_TIFF_COMPRESSION_NONE;
            if (encoding.tiffCompression == TiffCompression::Lzw)
                compression = VIPS_FOREIGN_TIFF_COMPRESSION_LZW;
            else if (encoding.tiffCompression == TiffCompression::PackBits)
                compression = VIPS_FOREIGN_TIFF_COMPRESSION_PACKBITS;
            // A classic TIFF ends at 4 GB; a compressed strip may come out larger than
            // its pixels, so the larger form is chosen with room to spare.
            const double bytes = double(size.width()) * size.height() * image.bands()
                                 * (compression == VIPS_FOREIGN_TIFF_COMPRESSION_NONE ? 1.0 : 1.5);
            image.tiffsave_target(target, vips::VImage::option()
                                              ->set("compression", compression)
                                              ->set("resunit", VIPS_FOREIGN_TIFF_RESUNIT_INCH)
                                              ->set("bigtiff", bytes > 4.0e9)
                                              // the rows of a strip, when not tiled
                                              ->set("tile_height", plan.stripRows));
            break;
        }
        case ImageFileFormat::Png:
            image.pngsave_target(target);
            break;
        }
    } catch (const vips::VError &error) {
        failure = QString::fromUtf8(error.what()).trimmed();
        if (failure.isEmpty())
            failure = QStringLiteral("The image could not be encoded.");
        vips_error_clear();
    } catch (const std::bad_alloc &) {
        failure = QStringLiteral("Not enough memory to encode the image.");
    }
    // A file that could not be written says why in the system's words alone.
    if (!failure.isEmpty() && output.writeError() != 0)
        failure = qt_error_string(output.writeError());
    return failure;
}

} // namespace

ArgbPixels pixelsOfSurface(cairo_surface_t *surface)
{
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS
        || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return {};
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)
        return {};
    cairo_surface_flush(surface);
    ArgbPixels pixels;
    pixels.data = cairo_image_surface_get_data(surface);
    pixels.width = cairo_image_surface_get_width(surface);
    pixels.height = cairo_image_surface_get_height(surface);
    pixels.stride = cairo_image_surface_get_stride(surface);
    pixels.opaque = format == CAIRO_FORMAT_RGB24;
    return pixels.isValid() ? pixels : ArgbPixels{};
}

ArgbPixels pixelsOfImage(const QImage &image)
{
    if (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_RGB32)
        return {};
    ArgbPixels pixels;
    pixels.data = image.constBits();
    pixels.width = image.width();
    pixels.height = image.height();
    pixels.stride = image.bytesPerLine();
    pixels.opaque = image.format() == QImage::Format_RGB32;
    return pixels.isValid() ? pixels : ArgbPixels{};
}

int maxImageFileSide(ImageFileFormat format)
{
    // JPEG stores sides in 16 bits and libjpeg stops a little short of them; PNG and
    // TIFF reach past what libvips takes.
    return format == ImageFileFormat::Jpeg ? 65500 : VIPS_MAX_COORD;
}

bool writeImageFile(const QString &path, const QSize &size, const RowPainter &paint, const ImageEncoding &encoding,
                    QString *errorText, int bandRows, const WriteStopQuery &stopRequested)
{
    if (size.width() <= 0 || size.height() <= 0 || !paint) {
        setError(errorText, QStringLiteral("No pixels to encode."));
        return false;
    }
    const int maxSide = maxImageFileSide(encoding.format);
    if (size.width() > maxSide || size.height() > maxSide) {
        setError(errorText, QStringLiteral("The image would be %1 × %2 pixels; a %3 file holds at most %4 "
                                           "pixels a side.")
                                .arg(size.width())
                                .arg(size.height())
                                .arg(QLatin1String(formatName(encoding.format)))
                                .arg(maxSide));
        return false;
    }
    ImageColorModel model = encoding.colorModel;
    if (encoding.format == ImageFileFormat::Png && model == ImageColorModel::Cmyk)
        model = ImageColorModel::Rgb; // PNG has no CMYK

    const WritePlan plan = planWriting(size, encoding, model, bandRows, WriteThreads::machine());
    if (plan.bandRows <= 0) {
        // Rounded up, so a page just past the bound never reads as within it.
        constexpr qint64 megabyte = qint64(1) << 20;
        setError(errorText, QStringLiteral("The image would be %1 × %2 pixels; a %3 file this wide would take "
                                           "%4 MB of memory to write, and a page may take at most %5 MB.")
                                .arg(size.width())
                                .arg(size.height())
                                .arg(QLatin1String(formatName(encoding.format)))
                                .arg((plan.bytes + megabyte - 1) / megabyte)
                                .arg(kWriteBytes / megabyte));
        return false;
    }

    // Unbuffered: libvips writes to the descriptor itself.
    ReplacingFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        setError(errorText, file.errorString());
        return false;
    }
    DescriptorTarget output(file.handle());
    const FedPixels pixels = model == ImageColorModel::Gray ? FedPixels::Gray : FedPixels::Rgb;
    BandFeed feed(size, std::min(plan.bandRows, size.height()), pixels, paint, stopRequested, output);
    const bool alphaPossible = encoding.format != ImageFileFormat::Jpeg && model != ImageColorModel::Cmyk;
    if (alphaPossible && !feed.findTransparency()) {
        setError(errorText, feed.failure());
        file.cancelWriting();
        return false;
    }
    const bool keepAlpha = alphaPossible && feed.keepsAlpha();

    QString failure;
    {
        WriteThreads threads(plan.threads);
        feed.onFirstRequest([&threads] { threads.release(); });
        std::thread encoder([&] {
            failure = encodeFed(feed, size, pixels, keepAlpha, model, encoding, plan, output);
            threads.release();
            feed.encodingEnded();
            vips_thread_shutdown();
        });
        feed.serve();
        encoder.join();
    }

    if (failure.isEmpty() && !file.commit())
        failure = file.errorString().isEmpty() ? QStringLiteral("The file could not be written.") : file.errorString();
    if (!failure.isEmpty()) {
        // A band that could not be drawn says so rather than libvips' echo of it.
        setError(errorText, feed.failure().isEmpty() ? failure : feed.failure());
        file.cancelWriting();
        return false;
    }
    return true;
}

bool writeImageFile(const QString &path, const ArgbPixels &pixels, const ImageEncoding &encoding, QString *errorText)
{
    if (!pixels.isValid()) {
        setError(errorText, QStringLiteral("No pixels to encode."));
        return false;
    }
    const RowPainter copyRows = [&pixels](const ArgbRows &rows) {
        for (int y = 0; y < rows.height; ++y) {
            const auto *from = reinterpret_cast<const quint32 *>(pixels.data + (rows.top + y) * pixels.stride);
            auto *to = reinterpret_cast<quint32 *>(rows.data + y * rows.stride);
            for (int x = 0; x < rows.width; ++x)
                to[x] = pixels.opaque ? from[x] | 0xff000000u : from[x];
        }
        return true;
    };
    return writeImageFile(path, QSize(pixels.width, pixels.height), copyRows, encoding, errorText);
}

} // namespace vellora::platform

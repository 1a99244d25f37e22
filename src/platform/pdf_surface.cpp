#include "platform/pdf_surface.h"

#include "platform/cp437.h"

#include <cairo/cairo-ft.h>
#include <cairo/cairo-pdf.h>
#include <cairo/cairo.h>
#include <fontconfig/fontconfig.h>

#include <dlfcn.h>
#include <langinfo.h>
#include <locale.h>

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// cairo, fontconfig and what they bring are loaded with the first document, so a program
// that never writes PDF does not pay for them at start-up.
struct PdfLibraries {
    bool tried = false;
    bool loaded = false;
    decltype(&::FcInit) fc_init = nullptr;
    decltype(&::FcPatternCreate) fc_pattern_create = nullptr;
    decltype(&::FcPatternDestroy) fc_pattern_destroy = nullptr;
    decltype(&::FcPatternAddString) fc_pattern_add_string = nullptr;
    decltype(&::FcPatternAddInteger) fc_pattern_add_integer = nullptr;
    decltype(&::FcPatternAddCharSet) fc_pattern_add_charset = nullptr;
    decltype(&::FcPatternGetCharSet) fc_pattern_get_charset = nullptr;
    decltype(&::FcPatternGetInteger) fc_pattern_get_integer = nullptr;
    decltype(&::FcPatternGetString) fc_pattern_get_string = nullptr;
    decltype(&::FcCharSetCreate) fc_charset_create = nullptr;
    decltype(&::FcCharSetDestroy) fc_charset_destroy = nullptr;
    decltype(&::FcCharSetAddChar) fc_charset_add_char = nullptr;
    decltype(&::FcCharSetHasChar) fc_charset_has_char = nullptr;
    decltype(&::FcConfigSubstitute) fc_config_substitute = nullptr;
    decltype(&::FcDefaultSubstitute) fc_default_substitute = nullptr;
    decltype(&::FcFontMatch) fc_font_match = nullptr;
    decltype(&::cairo_pdf_surface_create_for_stream) pdf_surface_create = nullptr;
    decltype(&::cairo_surface_status) surface_status = nullptr;
    decltype(&::cairo_surface_finish) surface_finish = nullptr;
    decltype(&::cairo_surface_destroy) surface_destroy = nullptr;
    decltype(&::cairo_create) create = nullptr;
    decltype(&::cairo_destroy) destroy = nullptr;
    decltype(&::cairo_status) status = nullptr;
    decltype(&::cairo_show_page) show_page = nullptr;
    decltype(&::cairo_show_glyphs) show_glyphs = nullptr;
    decltype(&::cairo_set_scaled_font) set_scaled_font = nullptr;
    decltype(&::cairo_ft_font_face_create_for_pattern) ft_face_create = nullptr;
    decltype(&::cairo_font_face_destroy) font_face_destroy = nullptr;
    decltype(&::cairo_font_face_status) font_face_status = nullptr;
    decltype(&::cairo_scaled_font_create) scaled_font_create = nullptr;
    decltype(&::cairo_scaled_font_destroy) scaled_font_destroy = nullptr;
    decltype(&::cairo_scaled_font_status) scaled_font_status = nullptr;
    decltype(&::cairo_scaled_font_text_to_glyphs) text_to_glyphs = nullptr;
    decltype(&::cairo_glyph_free) glyph_free = nullptr;
    decltype(&::cairo_font_options_create) font_options_create = nullptr;
    decltype(&::cairo_font_options_destroy) font_options_destroy = nullptr;
    decltype(&::cairo_font_options_set_hint_metrics) set_hint_metrics = nullptr;
    decltype(&::cairo_matrix_init) matrix_init = nullptr;
};
PdfLibraries lib;

template <typename F> bool bind(void* library, F& function, const char* name) {
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}

bool bind_fontconfig(void* l) {
    return bind(l, lib.fc_init, "FcInit") && bind(l, lib.fc_pattern_create, "FcPatternCreate") &&
           bind(l, lib.fc_pattern_destroy, "FcPatternDestroy") &&
           bind(l, lib.fc_pattern_add_string, "FcPatternAddString") &&
           bind(l, lib.fc_pattern_add_integer, "FcPatternAddInteger") &&
           bind(l, lib.fc_pattern_add_charset, "FcPatternAddCharSet") &&
           bind(l, lib.fc_pattern_get_charset, "FcPatternGetCharSet") &&
           bind(l, lib.fc_pattern_get_integer, "FcPatternGetInteger") &&
           bind(l, lib.fc_pattern_get_string, "FcPatternGetString") &&
           bind(l, lib.fc_charset_create, "FcCharSetCreate") &&
           bind(l, lib.fc_charset_destroy, "FcCharSetDestroy") &&
           bind(l, lib.fc_charset_add_char, "FcCharSetAddChar") &&
           bind(l, lib.fc_charset_has_char, "FcCharSetHasChar") &&
           bind(l, lib.fc_config_substitute, "FcConfigSubstitute") &&
           bind(l, lib.fc_default_substitute, "FcDefaultSubstitute") &&
           bind(l, lib.fc_font_match, "FcFontMatch");
}

bool bind_cairo(void* l) {
    return bind(l, lib.pdf_surface_create, "cairo_pdf_surface_create_for_stream") &&
           bind(l, lib.surface_status, "cairo_surface_status") &&
           bind(l, lib.surface_finish, "cairo_surface_finish") &&
           bind(l, lib.surface_destroy, "cairo_surface_destroy") &&
           bind(l, lib.create, "cairo_create") && bind(l, lib.destroy, "cairo_destroy") &&
           bind(l, lib.status, "cairo_status") && bind(l, lib.show_page, "cairo_show_page") &&
           bind(l, lib.show_glyphs, "cairo_show_glyphs") &&
           bind(l, lib.set_scaled_font, "cairo_set_scaled_font") &&
           bind(l, lib.ft_face_create, "cairo_ft_font_face_create_for_pattern") &&
           bind(l, lib.font_face_destroy, "cairo_font_face_destroy") &&
           bind(l, lib.font_face_status, "cairo_font_face_status") &&
           bind(l, lib.scaled_font_create, "cairo_scaled_font_create") &&
           bind(l, lib.scaled_font_destroy, "cairo_scaled_font_destroy") &&
           bind(l, lib.scaled_font_status, "cairo_scaled_font_status") &&
           bind(l, lib.text_to_glyphs, "cairo_scaled_font_text_to_glyphs") &&
           bind(l, lib.glyph_free, "cairo_glyph_free") &&
           bind(l, lib.font_options_create, "cairo_font_options_create") &&
           bind(l, lib.font_options_destroy, "cairo_font_options_destroy") &&
           bind(l, lib.set_hint_metrics, "cairo_font_options_set_hint_metrics") &&
           bind(l, lib.matrix_init, "cairo_matrix_init");
}

bool libraries_loaded() {
    if (lib.tried) return lib.loaded;
    lib.tried = true;
    void* fontconfig = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
    void* cairo = dlopen("libcairo.so.2", RTLD_NOW | RTLD_LOCAL);
    lib.loaded =
        fontconfig && cairo && bind_fontconfig(fontconfig) && bind_cairo(cairo) && lib.fc_init();
    return lib.loaded;
}

// The characters a face must have: letters, the box drawing and the shades and blocks.
constexpr char32_t required_characters[] = {U'A',      U'a',      U'0',     U'\u2500',
                                            U'\u2554', U'\u2591', U'\u2588'};

// A monospaced face with the required characters, or nullptr.
FcPattern* match_face(PdfFace face) {
    FcPattern* pattern = lib.fc_pattern_create();
    FcCharSet* wanted = lib.fc_charset_create();
    for (char32_t c : required_characters) lib.fc_charset_add_char(wanted, FcChar32(c));
    lib.fc_pattern_add_string(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("monospace"));
    lib.fc_pattern_add_integer(pattern, FC_SPACING, FC_MONO);
    lib.fc_pattern_add_integer(pattern, FC_WEIGHT,
                               face == PdfFace::bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    lib.fc_pattern_add_integer(pattern, FC_SLANT, FC_SLANT_ROMAN);
    lib.fc_pattern_add_charset(pattern, FC_CHARSET, wanted);
    lib.fc_charset_destroy(wanted);
    lib.fc_config_substitute(nullptr, pattern, FcMatchPattern);
    lib.fc_default_substitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = lib.fc_font_match(nullptr, pattern, &result);
    lib.fc_pattern_destroy(pattern);
    if (!match) return nullptr;
    FcCharSet* has = nullptr;
    int spacing = 0;
    bool usable = lib.fc_pattern_get_charset(match, FC_CHARSET, 0, &has) == FcResultMatch &&
                  lib.fc_pattern_get_integer(match, FC_SPACING, 0, &spacing) == FcResultMatch &&
                  spacing == FC_MONO;
    for (char32_t c : required_characters)
        usable = usable && lib.fc_charset_has_char(has, FcChar32(c));
    if (!usable) {
        lib.fc_pattern_destroy(match);
        return nullptr;
    }
    return match;
}

// Unicode to glyph index of one face; the first few thousand code points directly.
class GlyphMap {
  public:
    static constexpr uint32_t unknown = UINT32_MAX;
    static constexpr char32_t direct_limit = 0x2600;

    uint32_t find(char32_t c) const {
        if (c < direct_limit) return direct[c];
        auto it = others.find(c);
        return it == others.end() ? unknown : it->second;
    }
    void store(char32_t c, uint32_t glyph) {
        if (c < direct_limit)
            direct[c] = glyph;
        else
            others[c] = glyph;
    }

  private:
    std::vector<uint32_t> direct = std::vector<uint32_t>(direct_limit, unknown);
    std::unordered_map<char32_t, uint32_t> others;
};

std::string utf8_of(char32_t c) {
    std::string s;
    append_utf8(s, c);
    return s;
}

struct ScaledFont {
    PdfFace face;
    double advance;
    double height;
    cairo_scaled_font_t* font;
};

cairo_status_t write_to_sink(void* closure, const unsigned char* data, unsigned int length) {
    auto* sink = static_cast<PdfSink*>(closure);
    return (*sink)({data, length}) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

} // namespace

struct PdfSurface::Impl {
    PdfSink sink;
    std::array<FcPattern*, 2> patterns{};
    std::array<cairo_font_face_t*, 2> faces{};
    std::array<GlyphMap, 2> glyphs;
    std::array<double, 2> em_advance{}; // a character's advance at size 1
    std::vector<ScaledFont> fonts;
    cairo_font_options_t* options = nullptr;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    // Glyphs of one font collected over a page and drawn with one call: cairo's cost is
    // mostly per call, not per glyph.
    std::vector<cairo_glyph_t> run;
    cairo_scaled_font_t* run_font = nullptr;
    std::string font_file;
    PdfStatus state = PdfStatus::failed;
    bool finished = false;

    ~Impl() {
        if (cr) lib.destroy(cr);
        if (surface) lib.surface_destroy(surface);
        for (ScaledFont& f : fonts) lib.scaled_font_destroy(f.font);
        for (cairo_font_face_t* f : faces)
            if (f) lib.font_face_destroy(f);
        for (FcPattern* p : patterns)
            if (p) lib.fc_pattern_destroy(p);
        if (options) lib.font_options_destroy(options);
    }

    cairo_scaled_font_t* scaled(PdfFace face, double advance, double height) {
        for (const ScaledFont& f : fonts)
            if (f.face == face && f.advance == advance && f.height == height) return f.font;
        std::size_t i = std::size_t(face);
        cairo_matrix_t font_matrix, identity;
        double width = em_advance[i] > 0 ? advance / em_advance[i] : height;
        lib.matrix_init(&font_matrix, width, 0, 0, height, 0, 0);
        lib.matrix_init(&identity, 1, 0, 0, 1, 0, 0);
        cairo_scaled_font_t* font =
            lib.scaled_font_create(faces[i], &font_matrix, &identity, options);
        fonts.push_back({face, advance, height, font});
        return font;
    }

    uint32_t glyph_of(PdfFace face, cairo_scaled_font_t* font, char32_t c) {
        GlyphMap& map = glyphs[std::size_t(face)];
        uint32_t g = map.find(c);
        if (g != GlyphMap::unknown) return g;
        g = 0;
        std::string text = utf8_of(c);
        cairo_glyph_t* found = nullptr;
        int count = 0;
        if (lib.text_to_glyphs(font, 0, 0, text.data(), int(text.size()), &found, &count, nullptr,
                               nullptr, nullptr) == CAIRO_STATUS_SUCCESS &&
            count > 0)
            g = uint32_t(found[0].index);
        if (found) lib.glyph_free(found);
        map.store(c, g);
        return g;
    }

    bool load_faces() {
        options = lib.font_options_create();
        // Advances as the font designs them, not rounded to a device's pixels.
        lib.set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        for (std::size_t i = 0; i < 2; ++i) {
            patterns[i] = match_face(PdfFace(i));
            if (!patterns[i]) return false;
            faces[i] = lib.ft_face_create(patterns[i]);
            if (lib.font_face_status(faces[i]) != CAIRO_STATUS_SUCCESS) return false;
            cairo_matrix_t unit, identity;
            lib.matrix_init(&unit, 1, 0, 0, 1, 0, 0);
            lib.matrix_init(&identity, 1, 0, 0, 1, 0, 0);
            cairo_scaled_font_t* probe =
                lib.scaled_font_create(faces[i], &unit, &identity, options);
            if (lib.scaled_font_status(probe) != CAIRO_STATUS_SUCCESS) {
                lib.scaled_font_destroy(probe);
                return false;
            }
            cairo_glyph_t* found = nullptr;
            int count = 0;
            if (lib.text_to_glyphs(probe, 0, 0, "MM", 2, &found, &count, nullptr, nullptr,
                                   nullptr) == CAIRO_STATUS_SUCCESS &&
                count == 2)
                em_advance[i] = found[1].x - found[0].x;
            if (found) lib.glyph_free(found);
            lib.scaled_font_destroy(probe);
            if (em_advance[i] <= 0) return false;
        }
        FcChar8* file = nullptr;
        if (lib.fc_pattern_get_string(patterns[0], FC_FILE, 0, &file) == FcResultMatch)
            font_file = reinterpret_cast<const char*>(file);
        return true;
    }

    void draw_collected() {
        if (run.empty()) return;
        lib.set_scaled_font(cr, run_font);
        lib.show_glyphs(cr, run.data(), int(run.size()));
        run.clear();
    }

    void check() {
        if (state != PdfStatus::ok) return;
        cairo_status_t s = lib.status(cr);
        if (s == CAIRO_STATUS_SUCCESS) s = lib.surface_status(surface);
        if (s == CAIRO_STATUS_WRITE_ERROR)
            state = PdfStatus::write_failed;
        else if (s != CAIRO_STATUS_SUCCESS)
            state = PdfStatus::failed;
    }
};

PdfSurface::PdfSurface() = default;
PdfSurface::~PdfSurface() = default;

PdfStatus PdfSurface::open(PdfPageSize size, PdfSink sink) {
    impl.reset();
    if (!libraries_loaded()) return PdfStatus::library_missing;
    impl = std::make_unique<Impl>();
    if (!impl->load_faces()) {
        impl.reset();
        return PdfStatus::font_missing;
    }
    impl->sink = std::move(sink);
    impl->surface = lib.pdf_surface_create(write_to_sink, &impl->sink, size.width, size.height);
    impl->cr = lib.create(impl->surface);
    impl->state = PdfStatus::ok;
    impl->check();
    PdfStatus s = impl->state;
    if (s != PdfStatus::ok) impl.reset();
    return s;
}

void PdfSurface::draw_run(PdfFace face, double advance, double height, double x, double y,
                          std::span<const char32_t> text) {
    if (!impl || impl->state != PdfStatus::ok || text.empty()) return;
    cairo_scaled_font_t* font = impl->scaled(face, advance, height);
    if (font != impl->run_font) {
        impl->draw_collected();
        impl->run_font = font;
    }
    auto& run = impl->run;
    for (std::size_t i = 0; i < text.size(); ++i)
        run.push_back({impl->glyph_of(face, font, text[i]), x + double(i) * advance, y});
}

void PdfSurface::end_page() {
    if (!impl || impl->state != PdfStatus::ok) return;
    impl->draw_collected();
    lib.show_page(impl->cr);
    impl->check();
}

PdfStatus PdfSurface::finish() {
    if (!impl) return PdfStatus::failed;
    if (!impl->finished) {
        impl->finished = true;
        if (impl->state == PdfStatus::ok) {
            impl->draw_collected();
            lib.surface_finish(impl->surface);
            impl->check();
        }
    }
    return impl->state;
}

PdfStatus PdfSurface::status() const {
    return impl ? impl->state : PdfStatus::failed;
}

const char* PdfSurface::font_file() const {
    return impl ? impl->font_file.c_str() : "";
}

bool locale_paper_size(PdfPageSize& size) {
    locale_t locale = newlocale(LC_PAPER_MASK, "", locale_t(0));
    if (locale == locale_t(0)) return false;
    auto width_mm = int(reinterpret_cast<intptr_t>(nl_langinfo_l(_NL_PAPER_WIDTH, locale)));
    auto height_mm = int(reinterpret_cast<intptr_t>(nl_langinfo_l(_NL_PAPER_HEIGHT, locale)));
    freelocale(locale);
    if (width_mm <= 0 || height_mm <= 0) return false;
    constexpr double points_per_mm = 72.0 / 25.4;
    // The two common papers exactly; another paper as the locale gives it.
    if (width_mm == 210 && height_mm == 297)
        size = pdf_a4;
    else if (width_mm == 216 && height_mm == 279)
        size = pdf_letter;
    else
        size = {width_mm * points_per_mm, height_mm * points_per_mm};
    return true;
}

/* The floor of the batch plot: a plain cairo program that draws the same
 * geometry as the plotted drawings (plot-NN.geom, written beside them by
 * make_plot_drawings.py) into one PDF, an A3 page per frame at 1:1 (a frame
 * of 420 x 297 mm fills the page), each item stroked or shown by itself,
 * texts as real text in Noto Sans CJK SC. Nothing is read but the geometry:
 * no drawing, no layout, no frame search, no merge.
 *
 * usage: cairo_floor OUTPUT.pdf GEOMETRY...
 * Prints one line: pages, wall seconds, processor seconds (user and
 * system), bytes of the PDF.
 */
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>

#define FRAME_WIDTH 420.0
#define FRAME_HEIGHT 297.0
#define POINTS_PER_MM (72.0 / 25.4)
#define LINE_WIDTH_MM 0.25

static const char* const kFontFiles[] = {
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
    "/usr/share/fonts/opentype/noto-cjk/NotoSansCJK-Regular.ttc",
};

/* The face of Noto Sans CJK SC in the collection; NULL when there is none. */
static cairo_font_face_t* OpenFace(FT_Library library) {
  for (size_t f = 0; f < sizeof kFontFiles / sizeof kFontFiles[0]; ++f) {
    FT_Face face = NULL;
    if (FT_New_Face(library, kFontFiles[f], 0, &face) != 0) continue;
    const long faces = face->num_faces;
    for (long i = 0; i < faces; ++i) {
      if (i > 0 && FT_New_Face(library, kFontFiles[f], i, &face) != 0) continue;
      if (face->family_name != NULL && strcmp(face->family_name, "Noto Sans CJK SC") == 0)
        return cairo_ft_font_face_create_for_ft_face(face, FT_LOAD_NO_HINTING);
      FT_Done_Face(face);
    }
  }
  return NULL;
}

static void SetColour(cairo_t* cr, int index) {
  static const double rgb[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                   {0, 1, 1}, {0, 0, 1}, {1, 0, 1}, {0, 0, 0}};
  if (index < 1 || index > 7) index = 7;
  cairo_set_source_rgb(cr, rgb[index][0], rgb[index][1], rgb[index][2]);
}

static double Seconds(const struct timespec* since) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (double)(now.tv_sec - since->tv_sec) + (double)(now.tv_nsec - since->tv_nsec) / 1e9;
}

/* The page of a frame: world (x0, y0) at the lower left, y up; mm to points. */
static double g_x0, g_y0;
static double PageX(double x) { return (x - g_x0) * POINTS_PER_MM; }
static double PageY(double y) { return (FRAME_HEIGHT - (y - g_y0)) * POINTS_PER_MM; }

static void Stroke(cairo_t* cr, int colour, double widthMm) {
  SetColour(cr, colour);
  cairo_set_line_width(cr, (widthMm > LINE_WIDTH_MM ? widthMm : LINE_WIDTH_MM) * POINTS_PER_MM);
  cairo_stroke(cr);
}

/* One item of the geometry; false when the line is not one. */
static int DrawItem(cairo_t* cr, cairo_font_face_t* face, char* line, int* pages) {
  int colour = 7, n = 0, closed = 0;
  double x, y, x2, y2, r, a0, a1, h, rotation, width;
  switch (line[0]) {
    case 'F':
      if (sscanf(line + 1, "%lf %lf", &x, &y) != 2) return 0;
      if (*pages > 0) cairo_show_page(cr);
      ++*pages;
      g_x0 = x;
      g_y0 = y;
      return 1;
    case 'L':
      if (sscanf(line + 1, "%d %lf %lf %lf %lf", &colour, &x, &y, &x2, &y2) != 5) return 0;
      cairo_move_to(cr, PageX(x), PageY(y));
      cairo_line_to(cr, PageX(x2), PageY(y2));
      Stroke(cr, colour, 0);
      return 1;
    case 'P': {
      int used = 0;
      if (sscanf(line + 1, "%d %d %lf %d%n", &colour, &closed, &width, &n, &used) != 4) return 0;
      char* at = line + 1 + used;
      for (int i = 0; i < n; ++i) {
        char* end = NULL;
        x = strtod(at, &end);
        y = strtod(end, &at);
        if (i == 0) cairo_move_to(cr, PageX(x), PageY(y));
        else cairo_line_to(cr, PageX(x), PageY(y));
      }
      if (closed) cairo_close_path(cr);
      Stroke(cr, colour, width);
      return 1;
    }
    case 'C':
      if (sscanf(line + 1, "%d %lf %lf %lf", &colour, &x, &y, &r) != 4) return 0;
      cairo_new_sub_path(cr);
      cairo_arc(cr, PageX(x), PageY(y), r * POINTS_PER_MM, 0, 2 * M_PI);
      Stroke(cr, colour, 0);
      return 1;
    case 'A':
      if (sscanf(line + 1, "%d %lf %lf %lf %lf %lf", &colour, &x, &y, &r, &a0, &a1) != 6) return 0;
      /* Counter-clockwise with y up is clockwise on the page, y down. */
      cairo_new_sub_path(cr);
      cairo_arc_negative(cr, PageX(x), PageY(y), r * POINTS_PER_MM, -a0 * M_PI / 180, -a1 * M_PI / 180);
      Stroke(cr, colour, 0);
      return 1;
    case 'T': {
      int used = 0;
      if (sscanf(line + 1, "%d %lf %lf %lf %lf %n", &colour, &x, &y, &h, &rotation, &used) != 5) return 0;
      char* text = line + 1 + used;
      text[strcspn(text, "\n")] = '\0';
      if (face == NULL) return 1;
      cairo_save(cr);
      cairo_translate(cr, PageX(x), PageY(y));
      cairo_rotate(cr, -rotation * M_PI / 180);
      cairo_set_font_face(cr, face);
      cairo_set_font_size(cr, h * POINTS_PER_MM);
      SetColour(cr, colour);
      cairo_move_to(cr, 0, 0);
      cairo_show_text(cr, text);
      cairo_restore(cr);
      return 1;
    }
    default:
      return line[0] == '\n' || line[0] == '\0';
  }
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: cairo_floor OUTPUT.pdf GEOMETRY...\n");
    return 2;
  }
  struct timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  FT_Library library;
  if (FT_Init_FreeType(&library) != 0) return 1;
  cairo_font_face_t* face = OpenFace(library);
  if (face == NULL) fprintf(stderr, "cairo_floor: no Noto Sans CJK SC; texts left out\n");
  cairo_surface_t* surface =
      cairo_pdf_surface_create(argv[1], FRAME_WIDTH * POINTS_PER_MM, FRAME_HEIGHT * POINTS_PER_MM);
  cairo_t* cr = cairo_create(surface);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  int pages = 0;
  char* line = NULL;
  size_t size = 0;
  for (int g = 2; g < argc; ++g) {
    FILE* in = fopen(argv[g], "r");
    if (in == NULL) {
      fprintf(stderr, "cairo_floor: cannot read %s\n", argv[g]);
      return 1;
    }
    for (long number = 1; getline(&line, &size, in) >= 0; ++number) {
      if (!DrawItem(cr, face, line, &pages)) {
        fprintf(stderr, "cairo_floor: %s:%ld: not an item of the geometry\n", argv[g], number);
        return 1;
      }
    }
    fclose(in);
  }
  free(line);
  if (pages > 0) cairo_show_page(cr);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    fprintf(stderr, "cairo_floor: %s\n", cairo_status_to_string(status));
    return 1;
  }
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  const double processor = (double)usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 +
                           (double)usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
  struct stat st;
  const long long bytes = stat(argv[1], &st) == 0 ? (long long)st.st_size : -1;
  printf("%d %.3f %.3f %lld\n", pages, Seconds(&start), processor, bytes);
  return 0;
}

#include "header.h"

#include <cstring>

#include "bits.h"

namespace qor::dwg {

namespace {

using V = AcDb::AcDbDwgVersion;
constexpr V R13 = AcDb::kDHL_1012, R14 = AcDb::kDHL_1014, R2000 = AcDb::kDHL_1015, R2004 = AcDb::kDHL_1018,
            R2007 = AcDb::kDHL_1021, R2010 = AcDb::kDHL_1024, R2013 = AcDb::kDHL_1027, LAST = AcDb::kDHL_1032;

enum class F : std::uint8_t { B, BS, BL, BD, RC, TV, T, BLL, P3, P2, CMC, TIME, H, BLFLAGS };

// What a handle of the header stands for.
enum class Role : std::uint8_t {
  None, Name, BlockControl, LayerControl, StyleControl, LinetypeControl, ViewControl, UcsControl, VportControl,
  AppidControl, DimstyleControl, Groups, MlineStyles, NamedObjects, Layouts, PaperSpace, ModelSpace, ByLayer,
  ByBlock, Continuous, PlotStyle
};

struct Field {
  V from, to;
  F type;
  const char* name;  // nullptr: read and not given as a variable
  int code;          // the variable's group (for points the first)
  Role role = Role::None;
};

constexpr std::uint8_t kHeaderStart[16] = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9,
                                           0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};

// The variables in the order the file keeps them.
const Field kFields[] = {
    {R2013, LAST, F::BLL, "REQUIREDVERSIONS", 160},
    {R13, LAST, F::BD, nullptr, 0}, {R13, LAST, F::BD, nullptr, 0}, {R13, LAST, F::BD, nullptr, 0},
    {R13, LAST, F::BD, nullptr, 0}, {R13, LAST, F::TV, nullptr, 0}, {R13, LAST, F::TV, nullptr, 0},
    {R13, LAST, F::TV, nullptr, 0}, {R13, LAST, F::TV, nullptr, 0}, {R13, LAST, F::BL, nullptr, 0},
    {R13, LAST, F::BL, nullptr, 0},
    {R13, R14, F::BS, nullptr, 0},
    {R13, R2000, F::H, nullptr, 0},
    {R13, LAST, F::B, "DIMASO", 70}, {R13, LAST, F::B, "DIMSHO", 70},
    {R13, R14, F::B, nullptr, 0},
    {R13, LAST, F::B, "PLINEGEN", 70}, {R13, LAST, F::B, "ORTHOMODE", 70}, {R13, LAST, F::B, "REGENMODE", 70},
    {R13, LAST, F::B, "FILLMODE", 70}, {R13, LAST, F::B, "QTEXTMODE", 70}, {R13, LAST, F::B, "PSLTSCALE", 70},
    {R13, LAST, F::B, "LIMCHECK", 70},
    {R13, R14, F::B, "BLIPMODE", 70},
    {R2004, LAST, F::B, nullptr, 0},
    {R13, LAST, F::B, "USRTIMER", 70}, {R13, LAST, F::B, "SKPOLY", 70}, {R13, LAST, F::B, "ANGDIR", 70},
    {R13, LAST, F::B, "SPLFRAME", 70},
    {R13, R14, F::B, "ATTREQ", 70}, {R13, R14, F::B, "ATTDIA", 70},
    {R13, LAST, F::B, "MIRRTEXT", 70}, {R13, LAST, F::B, "WORLDVIEW", 70},
    {R13, R14, F::B, nullptr, 0},
    {R13, LAST, F::B, "TILEMODE", 70}, {R13, LAST, F::B, "PLIMCHECK", 70}, {R13, LAST, F::B, "VISRETAIN", 70},
    {R13, R14, F::B, nullptr, 0},
    {R13, LAST, F::B, "DISPSILH", 70}, {R13, LAST, F::B, nullptr, 0}, {R13, LAST, F::BS, "PROXYGRAPHICS", 70},
    {R13, R14, F::BS, nullptr, 0},
    {R13, LAST, F::BS, "TREEDEPTH", 70}, {R13, LAST, F::BS, "LUNITS", 70}, {R13, LAST, F::BS, "LUPREC", 70},
    {R13, LAST, F::BS, "AUNITS", 70}, {R13, LAST, F::BS, "AUPREC", 70},
    {R13, R14, F::BS, nullptr, 0},
    {R13, LAST, F::BS, "ATTMODE", 70},
    {R13, R14, F::BS, nullptr, 0},
    {R13, LAST, F::BS, "PDMODE", 70},
    {R13, R14, F::BS, nullptr, 0},
    {R2004, LAST, F::BL, nullptr, 0}, {R2004, LAST, F::BL, nullptr, 0}, {R2004, LAST, F::BL, nullptr, 0},
    {R13, LAST, F::BS, "USERI1", 70}, {R13, LAST, F::BS, "USERI2", 70}, {R13, LAST, F::BS, "USERI3", 70},
    {R13, LAST, F::BS, "USERI4", 70}, {R13, LAST, F::BS, "USERI5", 70}, {R13, LAST, F::BS, "SPLINESEGS", 70},
    {R13, LAST, F::BS, "SURFU", 70}, {R13, LAST, F::BS, "SURFV", 70}, {R13, LAST, F::BS, "SURFTYPE", 70},
    {R13, LAST, F::BS, "SURFTAB1", 70}, {R13, LAST, F::BS, "SURFTAB2", 70}, {R13, LAST, F::BS, "SPLINETYPE", 70},
    {R13, LAST, F::BS, "SHADEDGE", 70}, {R13, LAST, F::BS, "SHADEDIF", 70}, {R13, LAST, F::BS, "UNITMODE", 70},
    {R13, LAST, F::BS, "MAXACTVP", 70}, {R13, LAST, F::BS, "ISOLINES", 70}, {R13, LAST, F::BS, "CMLJUST", 70},
    {R13, LAST, F::BS, "TEXTQLTY", 70},
    {R13, LAST, F::BD, "LTSCALE", 40}, {R13, LAST, F::BD, "TEXTSIZE", 40}, {R13, LAST, F::BD, "TRACEWID", 40},
    {R13, LAST, F::BD, "SKETCHINC", 40}, {R13, LAST, F::BD, "FILLETRAD", 40}, {R13, LAST, F::BD, "THICKNESS", 40},
    {R13, LAST, F::BD, "ANGBASE", 50}, {R13, LAST, F::BD, "PDSIZE", 40}, {R13, LAST, F::BD, "PLINEWID", 40},
    {R13, LAST, F::BD, "USERR1", 40}, {R13, LAST, F::BD, "USERR2", 40}, {R13, LAST, F::BD, "USERR3", 40},
    {R13, LAST, F::BD, "USERR4", 40}, {R13, LAST, F::BD, "USERR5", 40}, {R13, LAST, F::BD, "CHAMFERA", 40},
    {R13, LAST, F::BD, "CHAMFERB", 40}, {R13, LAST, F::BD, "CHAMFERC", 40}, {R13, LAST, F::BD, "CHAMFERD", 40},
    {R13, LAST, F::BD, "FACETRES", 40}, {R13, LAST, F::BD, "CMLSCALE", 40}, {R13, LAST, F::BD, "CELTSCALE", 40},
    {R13, LAST, F::TV, "MENU", 1},
    {R13, LAST, F::TIME, "TDCREATE", 40}, {R13, LAST, F::TIME, "TDUPDATE", 40},
    {R2004, LAST, F::BL, nullptr, 0}, {R2004, LAST, F::BL, nullptr, 0}, {R2004, LAST, F::BL, nullptr, 0},
    {R13, LAST, F::TIME, "TDINDWG", 40}, {R13, LAST, F::TIME, "TDUSRTIMER", 40},
    {R13, LAST, F::CMC, "CECOLOR", 62},
    // HANDSEED stands in the data itself (read apart), then the records.
    {R13, LAST, F::H, "CLAYER", 8, Role::Name}, {R13, LAST, F::H, "TEXTSTYLE", 7, Role::Name},
    {R13, LAST, F::H, "CELTYPE", 6, Role::Name},
    {R2007, LAST, F::H, nullptr, 0},
    {R13, LAST, F::H, "DIMSTYLE", 2, Role::Name}, {R13, LAST, F::H, "CMLSTYLE", 2},
    {R2000, LAST, F::BD, "PSVPSCALE", 40},
    {R13, LAST, F::P3, "PINSBASE", 10}, {R13, LAST, F::P3, "PEXTMIN", 10}, {R13, LAST, F::P3, "PEXTMAX", 10},
    {R13, LAST, F::P2, "PLIMMIN", 10}, {R13, LAST, F::P2, "PLIMMAX", 10}, {R13, LAST, F::BD, "PELEVATION", 40},
    {R13, LAST, F::P3, "PUCSORG", 10}, {R13, LAST, F::P3, "PUCSXDIR", 10}, {R13, LAST, F::P3, "PUCSYDIR", 10},
    {R13, LAST, F::H, "PUCSNAME", 2, Role::Name},
    {R2000, LAST, F::H, "PUCSORTHOREF", 2, Role::Name}, {R2000, LAST, F::BS, "PUCSORTHOVIEW", 70},
    {R2000, LAST, F::H, "PUCSBASE", 2, Role::Name},
    {R2000, LAST, F::P3, "PUCSORGTOP", 10}, {R2000, LAST, F::P3, "PUCSORGBOTTOM", 10},
    {R2000, LAST, F::P3, "PUCSORGLEFT", 10}, {R2000, LAST, F::P3, "PUCSORGRIGHT", 10},
    {R2000, LAST, F::P3, "PUCSORGFRONT", 10}, {R2000, LAST, F::P3, "PUCSORGBACK", 10},
    {R13, LAST, F::P3, "INSBASE", 10}, {R13, LAST, F::P3, "EXTMIN", 10}, {R13, LAST, F::P3, "EXTMAX", 10},
    {R13, LAST, F::P2, "LIMMIN", 10}, {R13, LAST, F::P2, "LIMMAX", 10}, {R13, LAST, F::BD, "ELEVATION", 40},
    {R13, LAST, F::P3, "UCSORG", 10}, {R13, LAST, F::P3, "UCSXDIR", 10}, {R13, LAST, F::P3, "UCSYDIR", 10},
    {R13, LAST, F::H, "UCSNAME", 2, Role::Name},
    {R2000, LAST, F::H, "UCSORTHOREF", 2, Role::Name}, {R2000, LAST, F::BS, "UCSORTHOVIEW", 70},
    {R2000, LAST, F::H, "UCSBASE", 2, Role::Name},
    {R2000, LAST, F::P3, "UCSORGTOP", 10}, {R2000, LAST, F::P3, "UCSORGBOTTOM", 10},
    {R2000, LAST, F::P3, "UCSORGLEFT", 10}, {R2000, LAST, F::P3, "UCSORGRIGHT", 10},
    {R2000, LAST, F::P3, "UCSORGFRONT", 10}, {R2000, LAST, F::P3, "UCSORGBACK", 10},
    {R2000, LAST, F::TV, "DIMPOST", 1}, {R2000, LAST, F::TV, "DIMAPOST", 1},
    {R13, R14, F::B, "DIMTOL", 70}, {R13, R14, F::B, "DIMLIM", 70}, {R13, R14, F::B, "DIMTIH", 70},
    {R13, R14, F::B, "DIMTOH", 70}, {R13, R14, F::B, "DIMSE1", 70}, {R13, R14, F::B, "DIMSE2", 70},
    {R13, R14, F::B, "DIMALT", 70}, {R13, R14, F::B, "DIMTOFL", 70}, {R13, R14, F::B, "DIMSAH", 70},
    {R13, R14, F::B, "DIMTIX", 70}, {R13, R14, F::B, "DIMSOXD", 70}, {R13, R14, F::RC, "DIMALTD", 70},
    {R13, R14, F::RC, "DIMZIN", 70}, {R13, R14, F::B, "DIMSD1", 70}, {R13, R14, F::B, "DIMSD2", 70},
    {R13, R14, F::RC, "DIMTOLJ", 70}, {R13, R14, F::RC, "DIMJUST", 70}, {R13, R14, F::RC, "DIMFIT", 70},
    {R13, R14, F::B, "DIMUPT", 70}, {R13, R14, F::RC, "DIMTZIN", 70}, {R13, R14, F::RC, "DIMALTZ", 70},
    {R13, R14, F::RC, "DIMALTTZ", 70}, {R13, R14, F::RC, "DIMTAD", 70}, {R13, R14, F::BS, "DIMUNIT", 70},
    {R13, R14, F::BS, "DIMAUNIT", 70}, {R13, R14, F::BS, "DIMDEC", 70}, {R13, R14, F::BS, "DIMTDEC", 70},
    {R13, R14, F::BS, "DIMALTU", 70}, {R13, R14, F::BS, "DIMALTTD", 70},
    {R13, R14, F::H, "DIMTXSTY", 7, Role::Name},
    {R13, LAST, F::BD, "DIMSCALE", 40}, {R13, LAST, F::BD, "DIMASZ", 40}, {R13, LAST, F::BD, "DIMEXO", 40},
    {R13, LAST, F::BD, "DIMDLI", 40}, {R13, LAST, F::BD, "DIMEXE", 40}, {R13, LAST, F::BD, "DIMRND", 40},
    {R13, LAST, F::BD, "DIMDLE", 40}, {R13, LAST, F::BD, "DIMTP", 40}, {R13, LAST, F::BD, "DIMTM", 40},
    {R2007, LAST, F::BD, "DIMFXL", 40}, {R2007, LAST, F::BD, "DIMJOGANG", 40}, {R2007, LAST, F::BS, "DIMTFILL", 70},
    {R2007, LAST, F::CMC, "DIMTFILLCLR", 62},
    {R2000, LAST, F::B, "DIMTOL", 70}, {R2000, LAST, F::B, "DIMLIM", 70}, {R2000, LAST, F::B, "DIMTIH", 70},
    {R2000, LAST, F::B, "DIMTOH", 70}, {R2000, LAST, F::B, "DIMSE1", 70}, {R2000, LAST, F::B, "DIMSE2", 70},
    {R2000, LAST, F::BS, "DIMTAD", 70}, {R2000, LAST, F::BS, "DIMZIN", 70}, {R2000, LAST, F::BS, "DIMAZIN", 70},
    {R2007, LAST, F::BS, "DIMARCSYM", 70},
    {R13, LAST, F::BD, "DIMTXT", 40}, {R13, LAST, F::BD, "DIMCEN", 40}, {R13, LAST, F::BD, "DIMTSZ", 40},
    {R13, LAST, F::BD, "DIMALTF", 40}, {R13, LAST, F::BD, "DIMLFAC", 40}, {R13, LAST, F::BD, "DIMTVP", 40},
    {R13, LAST, F::BD, "DIMTFAC", 40}, {R13, LAST, F::BD, "DIMGAP", 40},
    {R13, R14, F::T, "DIMPOST", 1}, {R13, R14, F::T, "DIMAPOST", 1}, {R13, R14, F::T, "DIMBLK", 1},
    {R13, R14, F::T, "DIMBLK1", 1}, {R13, R14, F::T, "DIMBLK2", 1},
    {R2000, LAST, F::BD, "DIMALTRND", 40}, {R2000, LAST, F::B, "DIMALT", 70}, {R2000, LAST, F::BS, "DIMALTD", 70},
    {R2000, LAST, F::B, "DIMTOFL", 70}, {R2000, LAST, F::B, "DIMSAH", 70}, {R2000, LAST, F::B, "DIMTIX", 70},
    {R2000, LAST, F::B, "DIMSOXD", 70},
    {R13, LAST, F::CMC, "DIMCLRD", 70}, {R13, LAST, F::CMC, "DIMCLRE", 70}, {R13, LAST, F::CMC, "DIMCLRT", 70},
    {R2000, LAST, F::BS, "DIMADEC", 70}, {R2000, LAST, F::BS, "DIMDEC", 70}, {R2000, LAST, F::BS, "DIMTDEC", 70},
    {R2000, LAST, F::BS, "DIMALTU", 70}, {R2000, LAST, F::BS, "DIMALTTD", 70}, {R2000, LAST, F::BS, "DIMAUNIT", 70},
    {R2000, LAST, F::BS, "DIMFRAC", 70}, {R2000, LAST, F::BS, "DIMLUNIT", 70}, {R2000, LAST, F::BS, "DIMDSEP", 70},
    {R2000, LAST, F::BS, "DIMTMOVE", 70}, {R2000, LAST, F::BS, "DIMJUST", 70}, {R2000, LAST, F::B, "DIMSD1", 70},
    {R2000, LAST, F::B, "DIMSD2", 70}, {R2000, LAST, F::BS, "DIMTOLJ", 70}, {R2000, LAST, F::BS, "DIMTZIN", 70},
    {R2000, LAST, F::BS, "DIMALTZ", 70}, {R2000, LAST, F::BS, "DIMALTTZ", 70}, {R2000, LAST, F::B, "DIMUPT", 70},
    {R2000, LAST, F::BS, "DIMATFIT", 70},
    {R2007, LAST, F::B, "DIMFXLON", 70},
    {R2010, LAST, F::B, "DIMTXTDIRECTION", 70}, {R2010, LAST, F::BD, "DIMALTMZF", 40},
    {R2010, LAST, F::TV, "DIMALTMZS", 6}, {R2010, LAST, F::BD, "DIMMZF", 40}, {R2010, LAST, F::TV, "DIMMZS", 6},
    {R2000, LAST, F::H, "DIMTXSTY", 7, Role::Name}, {R2000, LAST, F::H, "DIMLDRBLK", 1, Role::Name},
    {R2000, LAST, F::H, "DIMBLK", 1, Role::Name}, {R2000, LAST, F::H, "DIMBLK1", 1, Role::Name},
    {R2000, LAST, F::H, "DIMBLK2", 1, Role::Name},
    {R2007, LAST, F::H, "DIMLTYPE", 6, Role::Name}, {R2007, LAST, F::H, "DIMLTEX1", 6, Role::Name},
    {R2007, LAST, F::H, "DIMLTEX2", 6, Role::Name},
    {R2000, LAST, F::BS, "DIMLWD", 70}, {R2000, LAST, F::BS, "DIMLWE", 70},
    {R13, LAST, F::H, nullptr, 0, Role::BlockControl}, {R13, LAST, F::H, nullptr, 0, Role::LayerControl},
    {R13, LAST, F::H, nullptr, 0, Role::StyleControl}, {R13, LAST, F::H, nullptr, 0, Role::LinetypeControl},
    {R13, LAST, F::H, nullptr, 0, Role::ViewControl}, {R13, LAST, F::H, nullptr, 0, Role::UcsControl},
    {R13, LAST, F::H, nullptr, 0, Role::VportControl}, {R13, LAST, F::H, nullptr, 0, Role::AppidControl},
    {R13, LAST, F::H, nullptr, 0, Role::DimstyleControl},
    {R13, R2000, F::H, nullptr, 0},
    {R13, LAST, F::H, nullptr, 0, Role::Groups}, {R13, LAST, F::H, nullptr, 0, Role::MlineStyles},
    {R13, LAST, F::H, nullptr, 0, Role::NamedObjects},
    {R2000, LAST, F::BS, nullptr, 0}, {R2000, LAST, F::BS, nullptr, 0},
    {R2000, LAST, F::TV, "HYPERLINKBASE", 1}, {R2000, LAST, F::TV, "STYLESHEET", 1},
    {R2000, LAST, F::H, nullptr, 0, Role::Layouts}, {R2000, LAST, F::H, nullptr, 0}, {R2000, LAST, F::H, nullptr, 0},
    {R2004, LAST, F::H, nullptr, 0}, {R2004, LAST, F::H, nullptr, 0},
    {R2007, LAST, F::H, nullptr, 0},
    {R2013, LAST, F::H, nullptr, 0},
    {R2000, LAST, F::BLFLAGS, nullptr, 0},
    {R2000, LAST, F::BS, "INSUNITS", 70}, {R2000, LAST, F::BS, "CEPSNTYPE", 380},
    {R2000, LAST, F::H, nullptr, 0, Role::PlotStyle},
    {R2000, LAST, F::TV, "FINGERPRINTGUID", 2}, {R2000, LAST, F::TV, "VERSIONGUID", 2},
    {R2004, LAST, F::RC, "SORTENTS", 280}, {R2004, LAST, F::RC, "INDEXCTL", 280}, {R2004, LAST, F::RC, "HIDETEXT", 280},
    {R2004, LAST, F::RC, "XCLIPFRAME", 280}, {R2004, LAST, F::RC, "DIMASSOC", 280}, {R2004, LAST, F::RC, "HALOGAP", 280},
    {R2004, LAST, F::BS, "OBSCOLOR", 70}, {R2004, LAST, F::BS, "INTERSECTIONCOLOR", 70},
    {R2004, LAST, F::RC, "OBSLTYPE", 280}, {R2004, LAST, F::RC, "INTERSECTIONDISPLAY", 280},
    {R2004, LAST, F::TV, "PROJECTNAME", 1},
    {R13, LAST, F::H, nullptr, 0, Role::PaperSpace}, {R13, LAST, F::H, nullptr, 0, Role::ModelSpace},
    {R13, LAST, F::H, nullptr, 0, Role::ByLayer}, {R13, LAST, F::H, nullptr, 0, Role::ByBlock},
    {R13, LAST, F::H, nullptr, 0, Role::Continuous},
    {R2007, LAST, F::B, "CAMERADISPLAY", 290}, {R2007, LAST, F::BL, nullptr, 0}, {R2007, LAST, F::BL, nullptr, 0},
    {R2007, LAST, F::BD, nullptr, 0}, {R2007, LAST, F::BD, "STEPSPERSEC", 40}, {R2007, LAST, F::BD, "STEPSIZE", 40},
    {R2007, LAST, F::BD, "3DDWFPREC", 40}, {R2007, LAST, F::BD, "LENSLENGTH", 40},
    {R2007, LAST, F::BD, "CAMERAHEIGHT", 40}, {R2007, LAST, F::RC, "SOLIDHIST", 280},
    {R2007, LAST, F::RC, "SHOWHIST", 280}, {R2007, LAST, F::BD, "PSOLWIDTH", 40},
    {R2007, LAST, F::BD, "PSOLHEIGHT", 40}, {R2007, LAST, F::BD, "LOFTANG1", 40}, {R2007, LAST, F::BD, "LOFTANG2", 40},
    {R2007, LAST, F::BD, "LOFTMAG1", 40}, {R2007, LAST, F::BD, "LOFTMAG2", 40}, {R2007, LAST, F::BS, "LOFTPARAM", 70},
    {R2007, LAST, F::RC, "LOFTNORMALS", 280}, {R2007, LAST, F::BD, "LATITUDE", 40},
    {R2007, LAST, F::BD, "LONGITUDE", 40}, {R2007, LAST, F::BD, "NORTHDIRECTION", 40},
    {R2007, LAST, F::BL, "TIMEZONE", 70}, {R2007, LAST, F::RC, "LIGHTGLYPHDISPLAY", 280},
    {R2007, LAST, F::RC, "TILEMODELIGHTSYNCH", 280}, {R2007, LAST, F::RC, "DWFFRAME", 280},
    {R2007, LAST, F::RC, "DGNFRAME", 280}, {R2007, LAST, F::B, nullptr, 0},
    {R2007, LAST, F::CMC, "INTERFERECOLOR", 62}, {R2007, LAST, F::H, nullptr, 0}, {R2007, LAST, F::H, nullptr, 0},
    {R2007, LAST, F::H, nullptr, 0}, {R2007, LAST, F::RC, "CSHADOW", 280}, {R2007, LAST, F::BD, nullptr, 0},
};

HeaderVariable& add(DrawingHeader& h, const char* name) {
  HeaderVariable& v = h.variables.emplace_back();
  v.name = name;
  return v;
}
void addInt(DrawingHeader& h, const char* name, int code, std::int64_t value) {
  HeaderValue x;
  x.code = code;
  x.i = value;
  add(h, name).values.push_back(x);
}
void addReal(HeaderVariable& v, int code, double d) {
  HeaderValue x;
  x.code = code;
  x.d = d;
  v.values.push_back(x);
}

}  // namespace

bool readHeader(const FileSections& file, DrawingHeader& h, std::string& why) {
  h = DrawingHeader();
  const std::string_view s = file.header;
  if (s.size() < 22 || std::memcmp(s.data(), kHeaderStart, 16) != 0) {
    why = "the header has no start sentinel";
    return false;
  }
  const auto* u = reinterpret_cast<const std::uint8_t*>(s.data());
  const std::uint32_t size = u[16] | (u[17] << 8) | (u[18] << 16) | (static_cast<std::uint32_t>(u[19]) << 24);
  std::size_t start = 20;
  const V version = file.version;
  if (((version == R2010 || version == R2013) && file.maintenance > 3) || version > R2013) start = 24;
  if (size > s.size() - start || s.size() - start - size < 2) {
    why = "the header is cut short (it says " + std::to_string(size) + " bytes)";
    return false;
  }
  const std::uint16_t crc = static_cast<std::uint16_t>(u[start + size] | (u[start + size + 1] << 8));
  if (!checksumAgrees(crc16(0xC0C1, u + 16, start - 16 + size), crc)) {
    why = "the header's CRC does not match";
    return false;
  }
  BitReader r(u + start, size);
  r.setVersion(version);
  BitReader strings = r, handles = r;
  if (version >= R2007) {
    // The data's size in bits; the strings end it, the handles follow.
    const std::size_t endBit = static_cast<std::uint32_t>(r.RL());
    if (endBit > std::size_t(size) * 8 || endBit < 33) {
      why = "the header's bit size is wrong";
      return false;
    }
    handles.seek(endBit);
    BitReader tail = r;
    tail.seek(endBit - 1);
    std::size_t dataEnd = endBit - 1;
    if (tail.B()) {
      std::size_t pos = endBit - 1 - 16;
      tail.seek(pos);
      std::uint32_t length = static_cast<std::uint16_t>(tail.RS());
      if (length & 0x8000) {
        pos -= 16;
        tail.seek(pos);
        length = (length & 0x7FFF) | (static_cast<std::uint32_t>(static_cast<std::uint16_t>(tail.RS())) << 15);
      }
      if (length > pos) {
        why = "the header's strings are broken";
        return false;
      }
      strings.seek(pos - length);
      strings.setEnd(pos);
      dataEnd = pos - length;
    }
    r.setEnd(dataEnd);
  }
  BitReader& text = version >= R2007 ? strings : r;
  BitReader& refs = version >= R2007 ? handles : r;
  bool handseedRead = false;
  for (const Field& f : kFields) {
    if (version < f.from || version > f.to) continue;
    if (!handseedRead && f.type == F::H && f.name && std::strcmp(f.name, "CLAYER") == 0) {
      // HANDSEED: a handle in the data itself.
      h.handseed = r.H().value;
      handseedRead = true;
      char buf[17];
      AcDbHandle(h.handseed).getIntoAsciiBuffer(buf);
      HeaderValue x;
      x.code = 5;
      x.text = buf;
      add(h, "HANDSEED").values.push_back(x);
    }
    switch (f.type) {
      case F::B: {
        const unsigned v = r.B();
        if (f.name) addInt(h, f.name, f.code, v);
        break;
      }
      case F::BS: {
        const std::int16_t v = r.BS();
        if (f.name) addInt(h, f.name, f.code, v);
        break;
      }
      case F::BL: {
        const std::int32_t v = r.BL();
        if (f.name) addInt(h, f.name, f.code, v);
        break;
      }
      case F::RC: {
        const std::uint8_t v = r.RC();
        if (f.name) addInt(h, f.name, f.code, v);
        break;
      }
      case F::BLL: {
        const std::uint64_t v = r.BLL();
        if (f.name) addInt(h, f.name, f.code, static_cast<std::int64_t>(v));
        break;
      }
      case F::BD: {
        const double v = r.BD();
        if (f.name) addReal(add(h, f.name), f.code, v);
        break;
      }
      case F::P3: {
        const double x = r.BD(), y = r.BD(), z = r.BD();
        if (f.name) {
          HeaderVariable& var = add(h, f.name);
          addReal(var, 10, x);
          addReal(var, 20, y);
          addReal(var, 30, z);
        }
        break;
      }
      case F::P2: {
        const double x = r.RD(), y = r.RD();
        if (f.name) {
          HeaderVariable& var = add(h, f.name);
          addReal(var, 10, x);
          addReal(var, 20, y);
        }
        break;
      }
      case F::TV:
      case F::T: {
        std::string v = f.type == F::T ? r.T() : text.TV();
        if (f.name) {
          HeaderValue x;
          x.code = f.code;
          x.text = std::move(v);
          add(h, f.name).values.push_back(std::move(x));
        }
        break;
      }
      case F::CMC: {
        const Color c = r.CMC(version >= R2007 ? &strings : nullptr);
        if (f.name) {
          HeaderVariable& var = add(h, f.name);
          HeaderValue x;
          x.code = f.code;
          x.i = c.index;
          var.values.push_back(x);
        }
        break;
      }
      case F::TIME: {
        const std::int32_t days = r.BL();
        const std::int32_t ms = r.BL();
        if (f.name) addReal(add(h, f.name), f.code, days + ms / 86400000.0);
        break;
      }
      case F::BLFLAGS: {
        const std::uint32_t v = static_cast<std::uint32_t>(r.BL());
        static constexpr int kWeights[] = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                           53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
        const unsigned weight = v & 0x1F;
        addInt(h, "CELWEIGHT", 370, weight < 24 ? kWeights[weight] : weight == 30 ? -2 : weight == 31 ? -3 : -1);
        addInt(h, "ENDCAPS", 280, (v & 0x60) >> 5);
        addInt(h, "JOINSTYLE", 280, (v & 0x180) >> 7);
        addInt(h, "LWDISPLAY", 290, (v & 0x200) ? 0 : 1);
        addInt(h, "XEDIT", 290, (v & 0x400) ? 0 : 1);
        addInt(h, "EXTNAMES", 290, (v & 0x800) ? 1 : 0);
        addInt(h, "PSTYLEMODE", 290, (v & 0x2000) ? 1 : 0);
        addInt(h, "OLESTARTUP", 290, (v & 0x4000) ? 1 : 0);
        break;
      }
      case F::H: {
        // The plot style handle is there only for CEPSNTYPE 3.
        if (f.role == Role::PlotStyle) {
          const HeaderVariable* type = h.variables.empty() ? nullptr : &h.variables.back();
          if (!type || type->name != "CEPSNTYPE" || type->values.empty() || type->values[0].i != 3) break;
        }
        const std::uint64_t handle = refs.H().value;
        switch (f.role) {
          case Role::BlockControl: h.blockControl = handle; break;
          case Role::LayerControl: h.layerControl = handle; break;
          case Role::StyleControl: h.styleControl = handle; break;
          case Role::LinetypeControl: h.linetypeControl = handle; break;
          case Role::ViewControl: h.viewControl = handle; break;
          case Role::UcsControl: h.ucsControl = handle; break;
          case Role::VportControl: h.vportControl = handle; break;
          case Role::AppidControl: h.appidControl = handle; break;
          case Role::DimstyleControl: h.dimstyleControl = handle; break;
          case Role::Groups: h.groups = handle; break;
          case Role::MlineStyles: h.mlineStyles = handle; break;
          case Role::NamedObjects: h.namedObjects = handle; break;
          case Role::Layouts: h.layouts = handle; break;
          case Role::PaperSpace: h.paperSpace = handle; break;
          case Role::ModelSpace: h.modelSpace = handle; break;
          case Role::ByLayer: h.byLayer = handle; break;
          case Role::ByBlock: h.byBlock = handle; break;
          case Role::Continuous: h.continuous = handle; break;
          default: break;
        }
        if (f.name) {
          HeaderValue x;
          x.code = f.code;
          x.i = static_cast<std::int64_t>(handle);
          x.isHandle = true;
          add(h, f.name).values.push_back(x);
        }
        break;
      }
    }
    if (r.overrun() || refs.overrun() || text.overrun()) {
      why = std::string("the header is cut short at ") + (f.name ? f.name : "an unnamed variable");
      return false;
    }
  }
  return true;
}

}  // namespace qor::dwg

#include "profile/plotexchange.h"

#include "afx/archive.h"
#include "afx/folders.h"

namespace {

// The least bytes an area takes: twelve doubles and an empty string (the
// Unicode marker and a one-byte length).
constexpr ULONGLONG kMinAreaBytes = 12 * 8 + 4;
// A layout: its name (at least four bytes) and its count.
constexpr ULONGLONG kMinLayoutBytes = 4 + 4;
// The older form: a page is four doubles and a string; a layout its number
// and its page count.
constexpr ULONGLONG kMinPageBytes = 4 * 8 + 4;
constexpr ULONGLONG kMinOldLayoutBytes = 4 + 4;

void WriteArea(CArchive& ar, const CPlotArea& area) {
  for (const CQORPoint3d& p : area.m_ptCorner) ar << p.x << p.y << p.z;
  ar << area.m_strText;
}

void ReadArea(CArchive& ar, CPlotArea& area) {
  for (CQORPoint3d& p : area.m_ptCorner) ar >> p.x >> p.y >> p.z;
  area.m_strText = ar.ReadCString();
}

// A count read from the file, refused when it is negative or when the
// bytes left cannot hold that many records.
int ReadCount(CArchive& ar, ULONGLONG minRecordBytes) {
  int count = 0;
  ar >> count;
  if (count < 0 || static_cast<ULONGLONG>(count) * minRecordBytes > ar.GetFile()->Remaining()) {
    throw CArchiveException(CArchiveException::badIndex,
                            "count " + std::to_string(count) + " larger than the data that follows");
  }
  return count;
}

void WriteAreas(CArchive& ar, const CPlotAreaArray& areas) {
  ar << areas.GetSize();
  for (int i = 0; i < areas.GetSize(); ++i) WriteArea(ar, areas[i]);
}

void ReadAreas(CArchive& ar, CPlotAreaArray& areas) {
  const int count = ReadCount(ar, kMinAreaBytes);
  for (int i = 0; i < count; ++i) {
    CPlotArea area;
    ReadArea(ar, area);
    areas.Add(area);
  }
}

template <typename Write>
BOOL WriteExchange(const CString& path, CString* error, Write write) {
  CFile file;
  if (!file.Open(path, CFile::modeCreate | CFile::modeWrite, error)) return FALSE;
  try {
    CArchive ar(&file, CArchive::store);
    write(ar);
  } catch (const std::exception& e) {
    file.Abort();
    if (error) *error = CString(e.what());
    return FALSE;
  }
  return file.Close(error);
}

template <typename Read>
BOOL ReadExchange(const CString& path, CString* error, Read read) {
  CFile file;
  if (!file.Open(path, CFile::modeRead, error)) return FALSE;
  try {
    CArchive ar(&file, CArchive::load);
    read(ar);
    if (file.Remaining() != 0) {
      throw CArchiveException(CArchiveException::badSchema, "bytes after the end of the data");
    }
  } catch (const std::exception& e) {
    if (error) *error = CString(e.what());
    return FALSE;
  }
  return TRUE;
}

}  // namespace

int CPlotFramesData::CountAreas() const {
  int count = 0;
  for (int i = 0; i < m_aLayouts.GetSize(); ++i) count += m_aLayouts[i].m_aAreas.GetSize();
  return count;
}

CString GetPlotExchangePath(const wchar_t* fileName) {
  const CString folder = afx::GetTempFolder();
  return folder.IsEmpty() ? CString() : folder + fileName;
}

BOOL WritePlotFramesFile(const CString& path, const CPlotFramesData& data, CString* error) {
  return WriteExchange(path, error, [&](CArchive& ar) {
    ar << data.m_strDrawing << data.m_nDeviceCheck << data.m_strExtension << data.m_aLayouts.GetSize();
    for (int i = 0; i < data.m_aLayouts.GetSize(); ++i) {
      ar << data.m_aLayouts[i].m_strName;
      WriteAreas(ar, data.m_aLayouts[i].m_aAreas);
    }
  });
}

BOOL WritePlotLayoutFile(const CString& path, const CPlotLayout& layout, CString* error) {
  return WriteExchange(path, error, [&](CArchive& ar) {
    ar << layout.m_strName;
    WriteAreas(ar, layout.m_aAreas);
  });
}

BOOL WritePlotSortedFile(const CString& path, const CPlotAreaArray& areas, CString* error) {
  return WriteExchange(path, error, [&](CArchive& ar) { WriteAreas(ar, areas); });
}

BOOL ReadPlotFramesFile(const CString& path, CPlotFramesData& data, CString* error) {
  CPlotFramesData read;
  if (!ReadExchange(path, error, [&](CArchive& ar) {
        read.m_strDrawing = ar.ReadCString();
        ar >> read.m_nDeviceCheck;
        read.m_strExtension = ar.ReadCString();
        const int count = ReadCount(ar, kMinLayoutBytes);
        for (int i = 0; i < count; ++i) {
          CPlotLayout layout;
          layout.m_strName = ar.ReadCString();
          ReadAreas(ar, layout.m_aAreas);
          read.m_aLayouts.Add(layout);
        }
      })) {
    return FALSE;
  }
  data = read;
  return TRUE;
}

BOOL ReadPlotLayoutFile(const CString& path, CPlotLayout& layout, CString* error) {
  CPlotLayout read;
  if (!ReadExchange(path, error, [&](CArchive& ar) {
        read.m_strName = ar.ReadCString();
        ReadAreas(ar, read.m_aAreas);
      })) {
    return FALSE;
  }
  layout = read;
  return TRUE;
}

BOOL ReadPlotSortedFile(const CString& path, CPlotAreaArray& areas, CString* error) {
  CPlotAreaArray read;
  if (!ReadExchange(path, error, [&](CArchive& ar) { ReadAreas(ar, read); })) return FALSE;
  areas = read;
  return TRUE;
}

BOOL WriteOldPlotFile(const CString& path, const LayoutInfoArray& layouts, CString* error) {
  return WriteExchange(path, error, [&](CArchive& ar) {
    ar << layouts.GetSize();
    for (int i = 0; i < layouts.GetSize(); ++i) {
      const LayoutInfo& layout = layouts[i];
      ar << layout.nLayout << layout.aPages.GetSize();
      for (int k = 0; k < layout.aPages.GetSize(); ++k) {
        const PageInfo& page = layout.aPages[k];
        ar << page.x1 << page.y1 << page.x2 << page.y2 << page.strFile;
      }
    }
  });
}

BOOL ReadOldPlotFile(const CString& path, LayoutInfoArray& layouts, CString* error) {
  LayoutInfoArray read;
  if (!ReadExchange(path, error, [&](CArchive& ar) {
        const int count = ReadCount(ar, kMinOldLayoutBytes);
        for (int i = 0; i < count; ++i) {
          LayoutInfo layout;
          ar >> layout.nLayout;
          const int pages = ReadCount(ar, kMinPageBytes);
          for (int k = 0; k < pages; ++k) {
            PageInfo page;
            ar >> page.x1 >> page.y1 >> page.x2 >> page.y2;
            page.strFile = ar.ReadCString();
            layout.aPages.Add(page);
          }
          read.Add(layout);
        }
      })) {
    return FALSE;
  }
  layouts = read;
  return TRUE;
}

CString PlotPageFailedDescription(const CString& reason) {
  return CString(kPlotPageFailedMark) + reason;
}

BOOL IsPlotPageFailedDescription(const CString& description, CString* reason) {
  const CString mark(kPlotPageFailedMark);
  if (description.Left(mark.GetLength()) != mark) return FALSE;
  if (reason != nullptr) *reason = description.Mid(mark.GetLength());
  return TRUE;
}

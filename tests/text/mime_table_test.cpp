/*
 * Checks the extension table from three sides: how the extension is cut from a path, which type a
 * chosen extension gives, and which extensions the table holds. The lookups go through
 * GuessMimeType, where an empty result means that no type was found. The path cases pass whole
 * paths, while the other lookups put "file." before a bare extension. Exact types are compared for
 * chosen extensions only; the long list just asks that some type comes back.
 */
#include "text/mime_table.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "text/utf.hpp"

namespace fetchling::text {
namespace {

// A path and the type it must give; an empty expected text means no guess.
struct PathCase {
  std::u16string path;
  std::u16string expected;
};

TEST(MimeTableTest, GuessesFromTheLastDotOfThePath) {
  // The extension is what follows the last dot of the last path part, compared without regard to
  // ASCII case. So "archive.tar.gz" is looked up as "gz", which has no entry, although "tar" has
  // one. In "C:\release.2\data" the last dot belongs to the folder, so there is no extension. A
  // name that is just ".png" still has the extension "png". A trailing blank counts as part of the
  // extension, so "JPG " finds nothing.
  const std::vector<PathCase> cases = {
      {u"C:\\photos\\photo.JPG", u"image/jpeg"},
      {u"report.Pdf", u"application/pdf"},
      {u"clip.mp4", u"video/mp4"},  // the first of its two pairings
      {u"song.mp3", u""},
      {u"archive.tar.gz", u""},
      {u"page.htm", u""},
      {u"archive.tar", u"application/x-tar"},
      {u"Main.java", u"text/x-java-source,java"},
      {u"README", u""},
      {u"file.", u""},
      {u"", u""},
      {u"C:\\release.2\\data", u""},
      {u"C:\\backup.zip\\notes", u""},  // not the folder's "zip"
      {u"a.n-gage", u"application/vnd.nokia.n-gage.symbian.install"},
      {u"launch.FE_LAUNCH", u"application/vnd.denovo.fcselayout-link"},
      {u".png", u"image/png"},
      {u"\u00E9t\u00E9.Txt", u"text/plain"},
      {u"photo.JP\u0147", u""},  // U+0147 is not 'G', though its low byte is
      {u"photo.JPG ", u""},
  };
  for (const PathCase& c : cases) {
    // A u16string cannot be streamed into the trace as it is, so PrintToString makes readable text
    // of it.
    SCOPED_TRACE(testing::PrintToString(c.path));
    EXPECT_EQ(GuessMimeType(c.path), c.expected);
  }
}

TEST(MimeTableTest, KeepsOneEntryPerExtension) {
  // An extension paired with several types counts once. When the table gains or loses an
  // extension, this number, the long list below and the count checked after it must change
  // together.
  EXPECT_EQ(MimeTableSize(), 683u);
}

TEST(MimeTableTest, GivesTheTellingTypes) {
  // These pin the exact spelling of a type, so another name for the same format fails. For
  // instance, "js" must give application/javascript, and the type of "java" keeps its comma.
  const std::vector<std::pair<const char*, std::u16string>> cases = {
      {"123", u"application/vnd.lotus-1-2-3"},
      {"3gp", u"video/3gpp"},
      {"7z", u"application/x-7z-compressed"},
      {"aac", u"audio/x-aac"},
      {"application", u"application/x-ms-application"},
      {"apk", u"application/vnd.android.package-archive"},
      {"avi", u"video/x-msvideo"},
      {"bin", u"application/octet-stream"},
      {"bmp", u"image/bmp"},
      {"c", u"text/x-c"},
      {"class", u"application/java-vm"},
      {"css", u"text/css"},
      {"csv", u"text/csv"},
      {"doc", u"application/msword"},
      {"docx", u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
      {"eot", u"application/vnd.ms-fontobject"},
      {"exe", u"application/x-msdownload"},
      {"flv", u"video/x-flv"},
      {"gif", u"image/gif"},
      {"html", u"text/html"},
      {"ico", u"image/x-icon"},
      {"jar", u"application/java-archive"},
      {"java", u"text/x-java-source,java"},
      {"jpeg", u"image/jpeg"},
      {"jpg", u"image/jpeg"},
      {"js", u"application/javascript"},
      {"json", u"application/json"},
      {"m3u", u"audio/x-mpegurl"},
      {"mid", u"audio/midi"},
      {"mp4", u"video/mp4"},
      {"mp4a", u"audio/mp4"},
      {"mpeg", u"video/mpeg"},
      {"mpga", u"audio/mpeg"},
      {"n-gage", u"application/vnd.nokia.n-gage.symbian.install"},
      {"oga", u"audio/ogg"},
      {"otf", u"application/x-font-otf"},
      {"pdf", u"application/pdf"},
      {"png", u"image/png"},
      {"ppt", u"application/vnd.ms-powerpoint"},
      {"pptx", u"application/vnd.openxmlformats-officedocument.presentationml.presentation"},
      {"qt", u"video/quicktime"},
      {"rar", u"application/x-rar-compressed"},
      {"rtf", u"application/rtf"},
      {"sh", u"application/x-sh"},
      {"svg", u"image/svg+xml"},
      {"swf", u"application/x-shockwave-flash"},
      {"tar", u"application/x-tar"},
      {"tiff", u"image/tiff"},
      {"ttf", u"application/x-font-ttf"},
      {"txt", u"text/plain"},
      {"wav", u"audio/x-wav"},
      {"weba", u"audio/webm"},
      {"webm", u"video/webm"},
      {"webp", u"image/webp"},
      {"wma", u"audio/x-ms-wma"},
      {"woff", u"application/x-font-woff"},
      {"xls", u"application/vnd.ms-excel"},
      {"xlsx", u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
      {"xml", u"application/xml"},
      {"yaml", u"text/yaml"},
      {"zip", u"application/zip"},
  };
  for (const auto& [extension, type] : cases) {
    SCOPED_TRACE(extension);
    // The extension is a narrow string and paths are UTF-16, so "7z" is widened and looked up as
    // "file.7z".
    EXPECT_EQ(GuessMimeType(u"file." + Widen(extension)), type);
  }
}

// Together with the size check, this pins the table's keys to exactly these extensions.
TEST(MimeTableTest, KnowsEveryListedExtensionAndNoCommonUnlistedOne) {
  // Adjacent literals join into one string, so each line ends with a blank to keep its last
  // extension apart from the next line's first. Without it, "ait" and "ami" would be read as the
  // one word "aitami".
  std::istringstream listed(
      "123 3dml 3g2 3gp 7z aab aac aam aas abw ac acc ace acu adp aep afp ahead ai aif air ait "
      "ami apk application apr asf aso atc atom atomcat atomsvc atx au avi aw azf azs azw "
      "bcpio bdf bdm bed bh2 bin bmi bmp box btif bz bz2 c c11amc c11amz c4g cab car cat ccxml "
      "cdbcmsg cdkey cdmia cdmic cdmid cdmio cdmiq cdx cdxml cdy cer cgm chat chm chrt cif cii "
      "cil cla class clkk clkp clkt clkw clkx clp cmc cmdf cml cmp cmx cod cpio cpt crd crl "
      "cryptonote csh csml csp css csv cu curl cww dae daf davmount dcurl dd2 ddd deb der dfac "
      "dir dis djvu dna doc docm docx dotm dotx dp dpg dra dsc dssc dtb dtd dts dtshd dvi dwf "
      "dwg dxf dxp ecelp4800 ecelp7470 ecelp9600 edm edx efif ei6 eml emma eol eot epub es es3 "
      "esf etx exe exi ext ez2 ez3 f f4v fbs fcs fdf fe_launch fg5 fh fig fli flo flv flw flx "
      "fly fm fnc fpx fsc fst ftc fti fvt fxp fzs g2w g3 g3w gac gdl geo gex ggb ggt ghf gif "
      "gim gmx gnumeric gph gqf gram grv grxml gsf gtar gtm gtw gv gxt h261 h263 h264 hal hbci "
      "hdf hlp hpgl hpid hps hqx htke html hvd hvp hvs i2g icc ice ico ics ief ifm igl igm igs "
      "igx iif imp ims ipfix ipk irm irp itp ivp ivu jad jam jar java jisp jlt jnlp joda jpeg "
      "jpg jpgv jpm js json karbon kfo kia kml kmz kne kon kpr ksp ktx ktz kwd lasxml latex "
      "lbd lbe les link66 lrm ltf lvp lwp m21 m3u m3u8 m4v ma mads mag mathml mbk mbox mc1 mcd "
      "mcurl mdb mdi meta4 mets mfm mgp mgz mid mif mj2 mlp mmd mmf mmr mny mods movie mp4 "
      "mp4a mpc mpeg mpga mpkg mpm mpn mpp mpy mqy mrc mrcx mscml mseq msf msh msl msty mts "
      "mus musicxml mvb mwf mxf mxl mxml mxs mxu n3 nbp nc ncx n-gage ngdat nlu nml nnd nns "
      "nnw npx nsf oa2 oa3 oas obd oda odb odc odf odft odg odi odm odp ods odt oga ogv ogx "
      "onetoc opf org osf osfpvg otc otf otg oth oti otp ots ott oxt p p10 p12 p7b p7m p7r p7s "
      "p8 par paw pbd pbm pcf pcl pclxl pcurl pcx pdb pdf pfa pfr pgm pgn pgp pic pki pkipath "
      "plb plc plf pls pml png pnm portpkg potm potx ppam ppd ppm ppsm ppsx ppt pptm pptx prc "
      "pre prf psb psd psf pskcxml ptid pub pvb pwn pya pyv qam qbo qfx qps qt qxd ram rar ras "
      "rcprofile rdf rdz rep res rgb rif rip rl rlc rld rm rmp rms rnc rp9 rpss rpst rq rs rsd "
      "rss rtf rtx s saf sbml sc scd scm scq scs scurl sda sdc sdd sdkm sdp sdw see seed sema "
      "semd semf ser setpay setreg sfd-hdstx sfs sgl sgml sh shar shf sis sit sitx skp sldm "
      "sldx slt sm smf smi snf spf spl spot spp spq src sru srx sse ssf ssml st stc std stf "
      "sti stk stl str stw sub sus sv4cpio sv4crc svc svd svg swf swi sxc sxd sxg sxi sxm sxw "
      "t tao tar tcap tcl teacher tei tex texinfo tfi tfm thmx tiff tmo torrent tpl tpt tra "
      "trm tsd tsv ttf ttl twd txd txf txt ufd umj unityweb uoml uri ustar utz uu uva uvh uvi "
      "uvm uvp uvs uvu uvv vcd vcf vcg vcs vcx vis viv vsd vsf vtu vxml wad wav wax wbmp wbs "
      "wbxml weba webm webp wg wgt wm wma wmd wmf wml wmlc wmls wmlsc wmv wmx wmz woff wpd wpl "
      "wps wqd wri wrl wsdl wspolicy wtb wvx x3d xap xar xbap xbd xbm xdf xdm xdp xdssc xdw "
      "xenc xer xfdf xfdl xhtml xif xlam xls xlsb xlsm xlsx xltm xltx xml xo xop xpi xpm xpr "
      "xps xpw xslt xsm xspf xul xwd xyz yaml yang yin zaz zip zir zmm ");
  std::string extension;
  std::size_t count = 0;
  // Splits at blanks and ends with the text; the blank after the last extension adds no empty
  // word.
  while (listed >> extension) {
    ++count;
    // Goes on after a failure, so one run names all the listed extensions that have no type.
    EXPECT_NE(GuessMimeType(u"file." + Widen(extension)), u"") << extension;
  }
  // The table has 683 entries and the list has 683 words. If each word is known and none is listed
  // twice, the two sets are the same and an extra entry cannot hide. A new word must therefore not
  // repeat one already in the list.
  EXPECT_EQ(count, 683u);

  // Common extensions that the table leaves out, even where a close relative is listed: "tiff",
  // "mpeg" and "html" have types, but "tif", "mpg" and "htm" must give none.
  for (const char* unlisted : {"mp3", "ogg", "htm", "jpe", "tif", "mpg", "mov", "midi", "gz", "tgz",
                               "woff2", "wasm", "md", "mjs"}) {
    EXPECT_EQ(GuessMimeType(u"file." + Widen(unlisted)), u"") << unlisted;
  }
}

}  // namespace
}  // namespace fetchling::text

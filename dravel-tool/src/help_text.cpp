/*
 * Holds the program's help as fixed text and picks the page for the subcommand asked about. Some
 * pages are complete in one constant; those of convert and back are only a beginning, which
 * help_text finishes with the option list they share. Nothing is worked out from the program's
 * state, so defaults, exit statuses, JSON keys and folder names are repeated here by hand. A
 * change to one of them in the code that carries it out needs the same change in these texts.
 */
#include "help_text.h"

namespace dravel::tool {
namespace {

// Also the answer for a subcommand without a page of its own. Neighbouring literals are joined by
// the compiler, so a line of help ends only at "\n": the "[-v]" standing alone in the source still
// prints on its usage line.
constexpr const char* overview =
    "dravel-tool: Mirelda 板件清单与 Sontrak 生产文件的转换和检查\n"
    "\n"
    "用法:\n"
    "  dravel-tool FILE...\n"
    "  dravel-tool convert IN [-o OUT | --stdout] [-b BARCODE]... [--barcodes FILE] [--force] [-q] "
    "[-v]\n"
    "  dravel-tool back    IN [-o OUT | --stdout] [-b BARCODE]... [--barcodes FILE] [--force] [-q] "
    "[-v]\n"
    "  dravel-tool check   IN... [--json] [-v]\n"
    "  dravel-tool diff    OLD NEW [--json] [--recut OUT [--force]]\n"
    "  dravel-tool batch   DIR [-o OUTDIR] [--all] [--force] [-q] [-v]\n"
    "  dravel-tool watch   DIR [--once] [--settle-ms N]\n"
    "  dravel-tool --help | -h | help [SUBCOMMAND]\n"
    "  dravel-tool --version\n"
    "\n"
    "子命令:\n"
    "  convert  Mirelda 板件清单转为 Sontrak 生产文件（与 dravel 相同）\n"
    "  back     Sontrak 生产文件转回 Mirelda 板件清单\n"
    "  check    只检查不写文件: 错误、警告（与 sontrak-view 相同的规则），-v 加上说明\n"
    "  diff     比较同一任务的两个版本: 新增、修改、删除了哪些板件；--recut 写出要重新切割的板件\n"
    "  batch    转换文件夹中需要转换的 .xml 文件（输出缺少或比任务旧的）\n"
    "  watch    监视文件夹: 放进去的每个任务文件复制完成后转换一次\n"
    "  FILE...  不写子命令: 与拖放到程序上相同，每个文件转换成默认输出\n"
    "           （Sontrak 生产文件转回 Mirelda），每个文件一行结果；需要检查时最多约十行检查\n"
    "           结果，其余见文件旁边的预览页面；最后一行合计，写明失败的文件。只有警告时\n"
    "           照常写出，退出状态 0；有文件失败时为 1\n"
    "\n"
    "运行 dravel-tool help SUBCOMMAND 查看子命令的选项。\n"
    "convert、back 和 batch 在写入前检查结果: 有错误（非有限数值、厚度为 0、缺少轮廓等）\n"
    "或指定的条码没有对应的板件时不写文件，加 --force 仍然写入。\n"
    "退出状态: 0 成功，1 失败（check: 有需要检查的项目；diff: 有改动），\n"
    "2 用法错误（check、diff: 文件无法检查或比较）。\n";

// Follows convert_help or back_help and never stands alone. Its -o entry points to the default
// output "above", which each of those two states in its own part, so the order of joining matters.
// It ends with the exit status, so nothing can sensibly be added after it.
constexpr const char* selection_options =
    "  -o OUT          输出文件（默认见上）；缺少的文件夹会自动创建\n"
    "  --stdout        把文档写到标准输出，不写文件\n"
    "  -b BARCODE      只转换条码为 BARCODE 的板件；可多次给出\n"
    "  --barcodes FILE 从文件读取条码: 每行一个，忽略空行和首尾空白，# 后为注释；\n"
    "                  编码可为 UTF-8（有无 BOM 均可）、UTF-16（有无 BOM 均可）或 GBK\n"
    "  --force         有错误或条码没有对应的板件时仍然写入\n"
    "  -q              不显示进度，只显示检查结果和最后的汇总行\n"
    "  -v, --verbose   也显示说明（镜像、翻面）\n"
    "\n"
    "有错误或指定的条码没有对应的板件时不写文件，退出状态 1；有警告时写入并汇总一行。\n";

// Stops at the heading "选项:" on purpose, since selection_options supplies the entries. Backslashes
// are doubled for C++ only: the example prints as jobs\a.xml.
constexpr const char* convert_help =
    "用法: dravel-tool convert IN [-o OUT | --stdout] [-b BARCODE]... [--barcodes FILE] "
    "[--force] "
    "[-q] [-v]\n"
    "\n"
    "把 Mirelda 板件清单 IN（根元素 patchs）转为 Sontrak 生产文件。\n"
    "默认输出: IN 的扩展名换成 .Sontrak.xml（jobs\\a.xml → jobs\\a.Sontrak.xml）。\n"
    "\n"
    "选项:\n";

// Ends at the options heading like convert_help. The default output is told as two cases because
// the double extension is replaced as a whole: a.Sontrak.xml becomes a.Mirelda.xml, not
// a.Sontrak.Mirelda.xml, while b.xml becomes b.Mirelda.xml.
constexpr const char* back_help =
    "用法: dravel-tool back IN [-o OUT | --stdout] [-b BARCODE]... [--barcodes FILE] [--force] "
    "[-q] [-v]\n"
    "\n"
    "把 Sontrak 生产文件 IN（根元素 ProducData_ExpXML）转回 Mirelda 板件清单。\n"
    "默认输出: a.Sontrak.xml → a.Mirelda.xml，其他文件名的扩展名换成 .Mirelda.xml。\n"
    "\n"
    "选项:\n";

// Has its own option list, as check writes no file and the output and selection switches have no
// meaning for it. Status 2 is described as "no answer", matching not_checked in exit_status.h; the
// general meaning of 1 as a failure does not hold here.
constexpr const char* check_help =
    "用法: dravel-tool check IN... [--json] [-v]\n"
    "\n"
    "按文件内容的方向（有 PanelProduc 而没有 plate 为反向，否则正向）在内存中转换每个文件，\n"
    "不写任何文件，只在标准输出给出报告，规则与 sontrak-view 相同:\n"
    "  错误: 无效或非有限的数值、厚度为 0、缺少轮廓、没有转换出板件\n"
    "  警告: 跳过的板件及原因、共用或缺少的条码、加工超出轮廓、切割轮廓偏差\n"
    "  说明（-v）: 几何检测的镜像和翻面\n"
    "每行注明板件序号、条码和名称，相同的问题合为一行。\n"
    "\n"
    "选项:\n"
    "  --json          每个文件一行 JSON: "
    "file、panels、skipped、errors、warnings、notes、findings\n"
    "  -v, --verbose   也显示说明\n"
    "\n"
    "退出状态: 0 没有需要检查的项目，1 有需要检查的项目，2 文件无法读取或转换、用法错误。\n";

// The keys listed under --json are those that report_json writes, in the same order, so the two
// must be changed together. The sample shows one changed, one added and one removed panel, which
// its total line counts again; keep them in step when editing the example.
constexpr const char* diff_help =
    "用法: dravel-tool diff OLD NEW [--json] [--recut OUT [--force]]\n"
    "\n"
    "比较同一任务的旧版本 OLD 和新版本 NEW: 两个 Mirelda 板件清单，或两个 Sontrak 生产文件\n"
    "（按内容判断，一个板件清单和一个生产文件不能比较）。\n"
    "板件按条码对应；同一条码有几块板件时，旧版的第 k 块对应新版的第 k 块。\n"
    "送到机器的内容不同就算修改: 板件清单比较转换出的 PanelProduc，生产文件比较板件本身\n"
    "（不计空白）。修改的板件用任务自己的名称列出不同之处，最大的在前。\n"
    "没有条码的板件无法对应，只注明，不作比较。\n"
    "\n"
    "标准输出中每块新增、修改、删除的板件一行，最后一行合计，例如:\n"
    "  修改 #12 [A0017] 左侧板: height 18 → 25；holes: 新增 2 个\n"
    "  新增 #301 [A0301] 抽屉底板\n"
    "  删除 #45 [A0045] 层板\n"
    "  新增 1 块，修改 1 块，删除 1 块，未变 294 块\n"
    "\n"
    "选项:\n"
    "  --json        输出一个 JSON 对象: old、new、kind、changed、added、removed、unchanged、\n"
    "                panels（每块改动的板件）、without_barcode（没有条码的板件）\n"
    "  --recut OUT   把新版本中新增和修改的板件写成 Sontrak 生产文件 OUT，与\n"
    "                dravel-tool convert NEW -o OUT -b 这些条码 相同（同一条码的板件都在内）；\n"
    "                只用于板件清单；有错误时不写入\n"
    "  --force       有错误时仍然写入 OUT\n"
    "\n"
    "退出状态: 0 没有改动，1 有改动，2 文件无法读取或转换、两个文件种类不同、OUT 未写入、\n"
    "用法错误。\n";

// Does not share selection_options: here -o names a folder, --force and -q apply file by file, and
// there is no choice by barcode. A file skipped as a production file or as up to date is no
// failure, which is why status 0 covers both converted and current jobs.
constexpr const char* batch_help =
    "用法: dravel-tool batch DIR [-o OUTDIR] [--all] [--force] [-q] [-v]\n"
    "\n"
    "把文件夹 DIR 中的每个 *.xml 文件（不含子文件夹，也不含 *.Sontrak.xml 和 *.Mirelda.xml）\n"
    "当作 Mirelda 板件清单转换，输出 name.Sontrak.xml 写在输入旁边或 OUTDIR 中。\n"
    "按内容判断: Sontrak 生产文件（例如另存为 重切.xml 的重新切割文件）跳过并注明，不算失败。\n"
    "默认只转换输出缺少、不比任务文件新、时间在将来或不完整（没有结尾标记）的任务；\n"
    "再次运行时已是最新的任务跳过。\n"
    "某个文件失败后继续转换其余文件；每个文件一行进度，最后一行合计。\n"
    "\n"
    "选项:\n"
    "  -o OUTDIR  输出文件夹；缺少时自动创建\n"
    "  --all      转换每个任务，包括已是最新的\n"
    "  --force    有错误的文件仍然写入\n"
    "  -q         不显示进度，只显示失败或有检查结果的文件，以及合计\n"
    "  -v         也显示说明（镜像、翻面）\n"
    "\n"
    "有错误的文件不写入，算作失败。\n"
    "退出状态: 0 所有文件都已转换或已是最新，1 有文件失败，2 用法错误。\n";

// The settling time is stated twice, as 1 second in the description and as 1000 under --settle-ms,
// and both must follow the real default. The folder names are typed out here too, so renaming a
// folder means editing this text, including the column spacing around it.
constexpr const char* watch_help =
    "用法: dravel-tool watch DIR [--once] [--settle-ms N]\n"
    "\n"
    "监视文件夹 DIR（须已存在），一直运行到按 Ctrl+C。放进（复制到或保存到）DIR 中的每个\n"
    "*.xml 任务文件，在复制完成后（大小和时间 1 秒不变，且没有其他程序打开着）转换一次:\n"
    "  DIR\\已转换\\          Sontrak 生产文件、预览页面（.html）和简短日志（.log.txt）；\n"
    "                      index.html 列出当天的每个任务\n"
    "  DIR\\已转换\\原文件\\  转换过的任务文件（从 DIR 移到这里，替换同名的旧文件）\n"
    "  DIR\\已转换\\旧版\\    被新版本取代、而新版本没能转换的旧结果，文件名前加上时间\n"
    "  DIR\\有问题\\          转换失败或有错误的任务文件，旁边的同名 .txt 写明原因，\n"
    "                      能读取的任务另有预览页面\n"
    "  DIR\\有问题\\已解决\\  修好后已转换的任务在 有问题 中的旧记录\n"
    "每个任务一行结果，带时间；有警告的任务照常转换，结果行和日志以“需检查”开头。\n"
    "已转换 中某个任务名下的生产文件，总是 原文件 中同名任务的转换结果，或者不存在。\n"
    "同名的新版本放进 DIR 后会再次转换，结果一起替换旧的；新版本转换失败时，旧结果移到\n"
    "已转换\\旧版\\，有问题 中的 .txt 会说明。结果同名的任务（如 a.xml 和 a.XML）都移到\n"
    "有问题。要重试 有问题 中的任务: 修改后放回 DIR。\n"
    "新版本与 原文件 中的上一版本比较（同 dravel-tool diff）: 结果行、日志和 index.html 写明\n"
    "修改、新增、删除了哪些板件，预览页面标出修改和新增的板件；新增和修改的板件另写成\n"
    "已转换\\a.改动.Sontrak.xml（与 convert -b 这些条码相同），只切改动的板件即可。\n"
    "每个文件夹只能有一个 watch: 第二个会说明并退出（状态 1）。文件夹暂时无法读取时\n"
    "说明一次并继续等待。符号链接不转换（说明一次）。\n"
    "开机自动启动: 在“启动”文件夹（Win+R 输入 shell:startup）中建一个快捷方式，\n"
    "目标为 dravel-tool.exe watch D:\\任务。\n"
    "\n"
    "供脚本和测试使用的选项:\n"
    "  --once          只处理启动时已完成的任务，然后结束；仍在写入的文件说明后跳过\n"
    "  --settle-ms N   文件保持不变多少毫秒后才算复制完成（默认 1000）\n"
    "\n"
    "退出状态: 0 没有任务移到 有问题（只有警告的任务也算成功），1 有任务移到了 有问题\n"
    "或无法监视，2 用法错误。\n";

}  // namespace

// Returns a string of its own in each case. The first two cases wrap the beginning in std::string
// because two plain literals pointers cannot be added with +.
std::string help_text(std::optional<Subcommand> topic) {
    if (!topic) return overview;
    switch (*topic) {
        case Subcommand::convert: return std::string(convert_help) + selection_options;
        case Subcommand::back: return std::string(back_help) + selection_options;
        case Subcommand::check: return check_help;
        case Subcommand::diff: return diff_help;
        case Subcommand::batch: return batch_help;
        case Subcommand::watch: return watch_help;
        // A subcommand without a case gets the general help instead of an empty page. The price is
        // that the compiler does not report a newly added subcommand as missing here.
        default: return overview;
    }
}

}  // namespace dravel::tool

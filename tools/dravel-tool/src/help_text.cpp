/*
 * Holds the help texts and picks one by topic. The texts for convert and back stop at their
 * options heading and share one option list, which is appended on request, while those for check
 * and batch are complete in themselves. The texts repeat root names, file endings and exit
 * statuses that other code decides, so a change there has to be carried over here.
 */
#include "help_text.h"

namespace dravel::tool {
namespace {

constexpr const char* overview =
    "dravel-tool: Mirelda 板件清单与 Sontrak 生产文件的转换和检查\n"
    "\n"
    "用法:\n"
    "  dravel-tool convert IN [-o OUT | --stdout] [-b BARCODE]... [--barcodes FILE] [-q]\n"
    "  dravel-tool back    IN [-o OUT | --stdout] [-b BARCODE]... [--barcodes FILE] [-q]\n"
    "  dravel-tool check   IN...\n"
    "  dravel-tool batch   DIR [-o OUTDIR] [-q]\n"
    "  dravel-tool --help | -h | help [SUBCOMMAND]\n"
    "  dravel-tool --version\n"
    "\n"
    "子命令:\n"
    "  convert  Mirelda 板件清单转为 Sontrak 生产文件（与 dravel 相同）\n"
    "  back     Sontrak 生产文件转回 Mirelda 板件清单\n"
    "  check    只检查不写文件: 跳过的板件、重复条码、非有限数值、镜像和双面板件\n"
    "  batch    转换文件夹中的每个 .xml 文件\n"
    "\n"
    "运行 dravel-tool help SUBCOMMAND 查看子命令的选项。\n"
    "退出状态: 0 成功，1 失败（check: 有需要检查的项目），2 用法错误（check: 文件无法检查）。\n";

// Has to follow a text that states the default output, because the -o entry refers to it as given
// above.
constexpr const char* selection_options =
    "  -o OUT          输出文件（默认见上）；缺少的文件夹会自动创建\n"
    "  --stdout        把文档写到标准输出，不写文件\n"
    "  -b BARCODE      只转换条码为 BARCODE 的板件；可多次给出\n"
    "  --barcodes FILE 从文件读取条码: UTF-8，每行一个，忽略空行和首尾空白，# 后为注释\n"
    "  -q              只显示警告和最后的汇总行，不显示转换过程\n";

// Ends with the options heading and a line feed, since selection_options is joined on directly.
// The doubled backslashes print as single ones: jobs\a.xml.
constexpr const char* convert_help =
    "用法: dravel-tool convert IN [-o OUT | --stdout] [-b BARCODE]... [--barcodes FILE] [-q]\n"
    "\n"
    "把 Mirelda 板件清单 IN（根元素 patchs）转为 Sontrak 生产文件。\n"
    "默认输出: IN 的扩展名换成 .Sontrak.xml（jobs\\a.xml → jobs\\a.Sontrak.xml）。\n"
    "\n"
    "选项:\n";

constexpr const char* back_help =
    "用法: dravel-tool back IN [-o OUT | --stdout] [-b BARCODE]... [--barcodes FILE] [-q]\n"
    "\n"
    "把 Sontrak 生产文件 IN（根元素 ProducData_ExpXML）转回 Mirelda 板件清单。\n"
    "默认输出: a.Sontrak.xml → a.Mirelda.xml，其他文件名的扩展名换成 .Mirelda.xml。\n"
    "\n"
    "选项:\n";

// The two root names are those direction_of_root recognizes. Status 1 here means findings and 2 an
// unusable file, unlike convert, where a file that cannot be read gives 1.
constexpr const char* check_help =
    "用法: dravel-tool check IN...\n"
    "\n"
    "按根元素的方向（patchs 正向，ProducData_ExpXML 反向）在内存中转换每个文件，\n"
    "不写任何文件，只在标准输出给出报告:\n"
    "  需要检查: 跳过的板件及原因、重复条码、结果中的非有限数值（NaN、inf）\n"
    "  仅供参考: 几何检测做了镜像的板件、双面加工的板件\n"
    "\n"
    "退出状态: 0 没有需要检查的项目，1 有需要检查的项目，2 文件无法读取或转换、用法错误。\n";

constexpr const char* batch_help =
    "用法: dravel-tool batch DIR [-o OUTDIR] [-q]\n"
    "\n"
    "把文件夹 DIR 中的每个 *.xml 文件（不含子文件夹，也不含 *.Sontrak.xml 和 *.Mirelda.xml）\n"
    "当作 Mirelda 板件清单转换，输出 name.Sontrak.xml 写在输入旁边或 OUTDIR 中。\n"
    "某个文件失败后继续转换其余文件；每个文件一行进度，最后一行合计。\n"
    "\n"
    "选项:\n"
    "  -o OUTDIR  输出文件夹；缺少时自动创建\n"
    "  -q         只显示失败或有跳过板件的文件，以及合计\n"
    "\n"
    "退出状态: 0 所有文件都已转换，1 有文件失败，2 用法错误。\n";

}  // namespace

std::string help_text(std::optional<Subcommand> topic) {
    if (!topic) return overview;
    switch (*topic) {
        // One side must be a std::string, as two character pointers cannot be added.
        case Subcommand::convert: return std::string(convert_help) + selection_options;
        case Subcommand::back: return std::string(back_help) + selection_options;
        case Subcommand::check: return check_help;
        case Subcommand::batch: return batch_help;
        // Covers help and version, which have no text of their own.
        default: return overview;
    }
}

}  // namespace dravel::tool

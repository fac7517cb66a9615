#include "preview_page.h"

#include <algorithm>
#include <iterator>

#include "base/output_text.h"
#include "html_text.h"
#include "panel_drawing.h"

namespace dravel::view {
namespace {

constexpr std::string_view page_style = R"css(
body { font-family: system-ui, "Microsoft YaHei", "PingFang SC", "Noto Sans CJK SC", sans-serif; margin: 0 1.5rem 2rem; color: #222; }
h1 { margin: 0.8rem 0 0.2rem; font-size: 1.4rem; }
.source { margin: 0; color: #555; }
#summary { font-size: 1.15rem; margin: 0.6rem 0; padding: 0.6rem 0.9rem; border-radius: 6px; }
#summary.clean { background: #e8f5e9; border: 1px solid #66bb6a; }
#summary.faulty { background: #fff3e0; border: 1px solid #ef6c00; }
#summary.has-errors { background: #ffebee; border: 1px solid #c62828; }
.verdict { font-weight: bold; margin-right: 1rem; }
.counts span { white-space: nowrap; margin-right: 0.9rem; }
.finding-list { margin: 0.3rem 0; padding-left: 0; list-style: none; }
.finding-list li { padding: 0.1rem 0; display: flex; align-items: baseline; }
.finding-list li.continued a { visibility: hidden; }
.finding-list a { flex: 0 0 11rem; margin-right: 0.5rem; color: #0d47a1; overflow: hidden; text-overflow: ellipsis; white-space: nowrap; }
.sev { flex: none; display: inline-block; font-size: 0.8rem; padding: 0 0.35rem; border-radius: 3px; margin-right: 0.4rem; color: #fff; }
.error .sev, .badge.error { background: #c62828; }
.warning .sev, .badge.warning { background: #ef6c00; }
.note .sev, .badge.note { background: #546e7a; }
#more-findings summary { cursor: pointer; color: #0d47a1; }
#controls { position: sticky; top: 0; background: #fff; padding: 0.5rem 0; border-bottom: 1px solid #ccc; z-index: 2; display: flex; flex-wrap: wrap; gap: 0.5rem; align-items: center; }
#filters button { font-size: 0.95rem; padding: 0.25rem 0.7rem; border: 1px solid #888; background: #fff; border-radius: 4px; cursor: pointer; }
#filters button[aria-pressed="true"] { background: #37474f; color: #fff; border-color: #37474f; }
#search { width: 18rem; max-width: 60%; font-size: 1rem; }
#panels { display: grid; grid-template-columns: repeat(auto-fill, minmax(300px, 1fr)); gap: 0.8rem; margin-top: 0.8rem; }
.card { border: 1px solid #ccc; border-radius: 6px; padding: 0.4rem 0.6rem; cursor: pointer; background: #fff; min-width: 0; }
.card:hover, .card:focus { box-shadow: 0 0 0 2px #90caf9; outline: none; }
.card.has-warning { border: 2px solid #ef6c00; }
.card.has-error { border: 2px solid #c62828; }
.card header { display: flex; gap: 0.4rem; align-items: baseline; }
.card .number { color: #666; }
.card .name { font-weight: bold; overflow: hidden; text-overflow: ellipsis; white-space: nowrap; flex: 1; }
.badge { font-size: 0.75rem; color: #fff; padding: 0 0.3rem; border-radius: 3px; white-space: nowrap; }
.brief { margin: 0.1rem 0; color: #555; font-size: 0.85rem; overflow: hidden; text-overflow: ellipsis; white-space: nowrap; }
.card svg.panel-drawing { display: block; width: 100%; height: 200px; }
.card svg.panel-drawing text { display: none; }
.card .findings { margin: 0.2rem 0 0; padding-left: 1.1rem; font-size: 0.85rem; }
.card .findings li:nth-child(n+4) { display: none; }
.card .details { display: none; }
.skipped-text { height: 200px; display: flex; align-items: center; justify-content: center; background: #fafafa; color: #c62828; text-align: center; }
.findings li.error, .skipped-text { color: #b71c1c; }
.findings li.warning { color: #bf360c; }
#viewer { width: 94vw; max-width: none; height: 92vh; padding: 0.8rem 1.2rem; border: 1px solid #888; border-radius: 6px; }
#viewer::backdrop { background: rgba(0, 0, 0, 0.45); }
#viewer-close { position: sticky; top: 0; float: right; font-size: 1rem; z-index: 1; }
#viewer .card { border: none; cursor: default; box-shadow: none; padding: 0; display: flex; flex-direction: column; }
#viewer .card header { order: -2; margin-right: 4rem; }
#viewer .card .brief { order: -2; }
#viewer .card .findings { order: -1; margin-bottom: 0.4rem; }
#viewer .card header { font-size: 1.2rem; }
#viewer .card .name { white-space: normal; }
#viewer .card svg.panel-drawing { height: auto; max-height: 78vh; }
#viewer .card svg.panel-drawing text { display: inline; }
#viewer .card .findings { font-size: 1rem; }
#viewer .card .findings li { display: list-item; }
#viewer .card .details { display: block; }
.facts { display: grid; grid-template-columns: max-content 1fr; gap: 0 1rem; margin: 0.4rem 0; }
.facts dt { font-weight: bold; }
.facts dd { margin: 0; }
.log ul { margin: 0.2rem 0; padding-left: 1.2rem; font-family: ui-monospace, Consolas, "Microsoft YaHei", monospace; font-size: 0.9rem; white-space: pre-wrap; }
.log li.note { color: #37474f; font-weight: bold; }
svg.defs { position: absolute; width: 0; height: 0; }
svg.panel-drawing { background: #fff; }
svg.panel-drawing * { vector-effect: non-scaling-stroke; }
svg text { text-anchor: middle; paint-order: stroke; stroke: #fff; stroke-width: 3px; stroke-linejoin: round; }
.legend { margin: 0.5rem 0; }
.legend summary { cursor: pointer; }
.legend svg { width: 2.2rem; height: 1.2rem; vertical-align: middle; }
.legend ul { padding-left: 0.5rem; }
.legend li { list-style: none; margin: 0.15rem 0; }
.outline { fill: #f4e9d3; stroke: #333; stroke-width: 1.5px; fill-rule: evenodd; }
.cutting-outline { fill: none; stroke: #555; stroke-width: 1px; stroke-dasharray: 6 4; }
.edge { fill: none; stroke-width: 3px; stroke-linecap: round; }
.lt0 { stroke: #1565c0; }
.lt1 { stroke: #ef6c00; }
.lt-other { stroke: #8e24aa; }
.edge-text { fill: #0d47a1; }
.inner-line path { fill: none; stroke: #2e7d32; stroke-width: 1.5px; }
.depth-text { fill: #1b5e20; }
.vertical-drill { fill: rgba(198, 40, 40, 0.35); stroke: #c62828; stroke-width: 1px; }
.horizontal-drill .body { fill: rgba(106, 27, 154, 0.2); stroke: #6a1b9a; stroke-width: 1px; stroke-dasharray: 3 2; }
.horizontal-drill .arrow { fill: #6a1b9a; stroke: none; }
.slot { fill: rgba(0, 121, 107, 0.35); stroke: #00796b; stroke-width: 1px; }
.outside, .outside path, .outside .body { stroke: #ff1744; stroke-width: 3px; }
.axes * { vector-effect: non-scaling-stroke; }
.axes polyline { fill: none; stroke: #999; stroke-width: 1px; }
.axes polygon { fill: #999; stroke: none; }
.axes text { fill: #777; stroke: none; }
.face-label { font-weight: bold; fill: #333; }
)css";

// Shows one page of the cards that pass the filter and the search; a link to
// #panel-N opens card N enlarged, wherever it is. Cards are built from their
// data only when shown, and only through the DOM: the document's texts are
// set as text and never read as markup.
constexpr std::string_view page_script = R"js(
(function () {
  'use strict';
  // One card a line, parsed when shown, and last what all cards share.
  var rows = document.getElementById('panel-data').textContent.split('\n');
  var data = JSON.parse(rows[rows.length - 1]);
  var cards = data.cards;  // [number, errors, warnings, search key]
  var shapes = data.shapes;
  var lines = data.lines;
  var keys = cards.map(function (card) { return card[3].toLowerCase(); });
  var byNumber = {};
  cards.forEach(function (card, index) { byNumber[card[0]] = index; });
  var pageSize = 48;
  var matches = [];
  var page = 0;
  var filter = 'all';
  var grid = document.getElementById('panels');
  var search = document.getElementById('search');
  var status = document.getElementById('status');
  var previous = document.getElementById('previous');
  var next = document.getElementById('next');
  var filterButtons = document.querySelectorAll('#filters button');
  var viewer = document.getElementById('viewer');
  var viewerBody = document.getElementById('viewer-body');
  var SVG = 'http://www.w3.org/2000/svg';
  var edgeClasses = ['lt0', 'lt1', 'lt-other'];
  var lineTypes = ['0', '1', '其他'];
  var featureClasses = ['vertical-drill', 'horizontal-drill', 'slot'];

  function element(tag, className, parent, text) {
    var node = document.createElement(tag);
    if (className) node.className = className;
    if (text !== undefined) node.textContent = text;
    if (parent) parent.appendChild(node);
    return node;
  }

  // An SVG element with its attributes and, first inside it, its hover text.
  function svgElement(tag, attributes, parent, title) {
    var node = document.createElementNS(SVG, tag);
    Object.keys(attributes).forEach(function (name) { node.setAttribute(name, attributes[name]); });
    if (title !== undefined) svgElement('title', {}, node).textContent = title;
    if (parent) parent.appendChild(node);
    return node;
  }

  function svgText(parent, className, x, y, text, fromStart) {
    var attributes = {'class': className, x: x, y: y};
    if (fromStart) attributes['text-anchor'] = 'start';
    svgElement('text', attributes, parent).textContent = text;
  }

  // "x,y x,y ..." of `count` points from item[from].
  function points(item, from, count) {
    var pairs = [];
    for (var i = from; i < from + 2 * count; i += 2) pairs.push(item[i] + ',' + item[i + 1]);
    return pairs.join(' ');
  }

  function featureTitle(item) {
    var shape = shapes[item[2]];
    var text = shape[0];
    for (var i = 0; i < item[3].length; ++i) text += '\n' + shape[i + 1] + ': ' + item[3][i];
    return text;
  }

  function drawFace(svg, face, originScale) {
    var g = svgElement('g', {'class': 'face', transform: 'translate(' + face.x + ',0)'}, svg);
    svgText(g, 'face-label', face.c[0], face.c[1], face.c[2], true);
    svgElement('use', {href: '#origin-mark', transform: 'scale(' + originScale + ')'}, g);
    if (face.o) svgElement('path', {'class': 'outline', d: face.o[0]}, g, 'OutLine: ' + face.o[1] + ' 个顶点');
    if (face.u) {
      svgElement('path', {'class': 'cutting-outline', d: face.u[0]}, g, 'CuttingOutLine: ' + face.u[1] + ' 个顶点');
    }
    if (face.p) {
      var edges = svgElement('g', {'class': 'pl-outline'}, g);
      var outline = face.o ? face.o[0].slice(1, -1).split(' ') : [];
      face.p.forEach(function (group) {
        var d = group[1];
        if (typeof d !== 'string') {
          d = d.map(function (run) {
            var path = 'M' + outline[run[0]];
            for (var k = 1; k <= run[1]; ++k) path += ' ' + outline[(run[0] + k) % outline.length];
            return path;
          }).join(' ');
        }
        svgElement('path', {'class': 'edge ' + edgeClasses[group[0]], d: d}, edges,
                   'PLOutLine: ' + group[2] + ' 条边，LineType ' + lineTypes[group[0]]);
      });
      var texts = face.t || [];
      for (var i = 0; i < texts.length; i += 3) svgText(edges, 'edge-text', texts[i], texts[i + 1], texts[i + 2]);
    }
    (face.i || []).forEach(function (line) {
      var group = svgElement('g', {'class': line[0] ? 'inner-line outside' : 'inner-line'}, g, line[2]);
      svgElement('path', {d: line[1]}, group);
      if (line.length > 3) svgText(group, 'depth-text', line[3], line[4], line[5]);
    });
    (face.v || []).forEach(function (item) {
      var className = featureClasses[item[0]] + (item[1] ? ' outside' : '');
      var title = featureTitle(item);
      if (item[0] === 0) {
        svgElement('circle', {'class': className, cx: item[4], cy: item[5], r: item[6]}, g, title);
      } else if (item[0] === 1) {
        var drill = svgElement('g', {'class': className}, g, title);
        svgElement('polygon', {'class': 'body', points: points(item, 4, 4)}, drill);
        svgElement('polygon', {'class': 'arrow', points: points(item, 12, 3)}, drill);
      } else {
        svgElement('polygon', {'class': className, points: points(item, 4, 4)}, g, title);
      }
    });
  }

  function drawing(card) {
    var svg = svgElement('svg', {'class': 'panel-drawing', viewBox: card.d.v.join(' '), 'font-size': card.d.s,
                                 role: 'img', 'aria-label': card.m + ' 的图'});
    card.d.f.forEach(function (face) { drawFace(svg, face, card.d.o); });
    return svg;
  }

  function badge(parent, className, label, count) {
    if (count > 0) element('span', 'badge ' + className, parent, label + ' ' + count);
  }

  function sizeText(facts) { return facts[2] + ' × ' + facts[3] + ' × ' + facts[4]; }

  // The card's header, facts, findings, the conversion's lines and the
  // drawing. The grid shows the drawing small; the enlarged view shows all.
  function cardElement(card, inGrid) {
    var log = card.l || [];
    var notes = log.filter(function (line) { return typeof line !== 'number'; }).length;
    var article = element('article', 'card' + (card.e > 0 ? ' has-error' : '') + (card.w > 0 ? ' has-warning' : '') +
                                     (card.z ? '' : ' skipped'));
    if (inGrid) {
      article.id = 'panel-' + card.n;
      article.tabIndex = 0;
    }
    article.dataset.number = card.n;
    var header = element('header', '', article);
    element('span', 'number', header, '#' + card.n);
    element('span', 'name', header, card.m || '（无名称）');
    badge(header, 'error', '错误', card.e);
    badge(header, 'warning', '警告', card.w);
    badge(header, 'note', '提示', notes);
    if (card.z) {
      element('p', 'brief', article, sizeText(card.z) + (card.z[0] ? ' · ' + card.z[0] : ''));
      article.appendChild(drawing(card));
    } else {
      element('p', 'skipped-text', article, '已跳过，没有生成板件');
    }
    if (card.f) {
      var findings = element('ul', 'findings', article);
      card.f.forEach(function (finding) { element('li', finding[0] ? 'error' : 'warning', findings, finding[1]); });
    }
    var details = element('div', 'details', article);
    if (card.z) {
      var facts = element('dl', 'facts', details);
      var fact = function (label, value) {
        element('dt', '', facts, label);
        element('dd', '', facts, value);
      };
      fact('Barcode0', card.z[0]);
      fact('Barcode1', card.z[1]);
      fact('尺寸 W × D × T', sizeText(card.z));
      fact('材料', card.z[5]);
      fact('封边 FBFace', card.z[6]);
      card.d.f.forEach(function (face) {
        fact(face.l, (face.b ? '条码 ' + face.b + '：' : '') + face.k[0] + ' VerticalDrill、' + face.k[1] +
             ' HorizontalDrill、' + face.k[2] + ' Slot、' + face.k[3] + ' PLInnerLine');
      });
    }
    if (log.length > 0) {
      var section = element('section', 'log', details);
      element('h3', '', section, '转换记录');
      var list = element('ul', '', section);
      log.forEach(function (line) {
        if (typeof line === 'number') element('li', '', list, lines[line]);
        else element('li', 'note', list, lines[line[0]]);
      });
    }
    return article;
  }

  function passes(card) {
    if (filter === 'errors') return card[1] > 0;
    if (filter === 'warnings') return card[2] > 0;
    return true;
  }

  function select() {
    var query = search.value.trim().toLowerCase();
    matches = [];
    for (var i = 0; i < cards.length; ++i) {
      if (passes(cards[i]) && (query === '' || keys[i].indexOf(query) >= 0)) matches.push(i);
    }
  }

  function show() {
    var start = page * pageSize;
    var end = Math.min(start + pageSize, matches.length);
    var shown = document.createDocumentFragment();
    for (var i = start; i < end; ++i) shown.appendChild(cardElement(JSON.parse(rows[matches[i]]), true));
    grid.replaceChildren(shown);
    status.textContent = matches.length === 0
      ? '没有符合条件的板件'
      : '第 ' + (start + 1) + '–' + end + ' 块，共 ' + matches.length + ' 块' +
        (matches.length === cards.length ? '' : '（全部 ' + cards.length + ' 块）');
    previous.disabled = page === 0;
    next.disabled = end >= matches.length;
  }

  function setFilter(name) {
    filter = name;
    filterButtons.forEach(function (button) {
      button.setAttribute('aria-pressed', button.dataset.filter === name ? 'true' : 'false');
    });
  }

  function open(index) {
    viewerBody.replaceChildren(cardElement(JSON.parse(rows[index]), false));
    if (!viewer.open) viewer.showModal();
    viewer.scrollTop = 0;
  }

  function showHash() {
    var found = /^#panel-(\d+)$/.exec(location.hash);
    if (!found || !(found[1] in byNumber)) return;
    var index = byNumber[found[1]];
    var at = matches.indexOf(index);
    if (at < 0) {
      search.value = '';
      setFilter('all');
      select();
      at = matches.indexOf(index);
    }
    page = Math.floor(at / pageSize);
    show();
    var target = document.getElementById('panel-' + found[1]);
    if (target) target.scrollIntoView({block: 'nearest'});
    open(index);
  }

  function openCard(element) {
    var card = element.closest('#panels .card');
    if (card) open(byNumber[card.dataset.number]);
  }

  grid.addEventListener('click', function (event) { openCard(event.target); });
  grid.addEventListener('keydown', function (event) {
    if (event.key === 'Enter' || event.key === ' ') { event.preventDefault(); openCard(event.target); }
  });
  document.getElementById('viewer-close').addEventListener('click', function () { viewer.close(); });
  viewer.addEventListener('click', function (event) { if (event.target === viewer) viewer.close(); });
  viewer.addEventListener('close', function () {
    // Following the same link again must open the card again.
    if (location.hash) history.replaceState(null, '', location.pathname + location.search);
  });
  filterButtons.forEach(function (button) {
    button.addEventListener('click', function () { setFilter(button.dataset.filter); select(); page = 0; show(); });
  });
  search.addEventListener('input', function () { select(); page = 0; show(); });
  previous.addEventListener('click', function () { page -= 1; show(); window.scrollTo(0, grid.offsetTop - 60); });
  next.addEventListener('click', function () { page += 1; show(); window.scrollTo(0, grid.offsetTop - 60); });
  window.addEventListener('hashchange', showHash);
  select();
  show();
  showHash();
})();
)js";

// How many lines of the finding list show before the rest is folded away:
// about one screen together with the heading and the counts.
constexpr std::size_t visible_finding_lines = 12;

std::string number_of(std::size_t value) { return integer_text(static_cast<std::int64_t>(value)); }

std::string shown_name(const PanelCard& card) {
    const std::string& name = card.panel ? card.panel->name : card.plate_name;
    return name.empty() ? std::string("（无名称）") : name;
}

std::size_t count(const std::vector<Finding>& findings, Severity severity) {
    return static_cast<std::size_t>(
        std::count_if(findings.begin(), findings.end(),
                      [&](const Finding& f) { return f.severity == severity; }));
}

std::size_t note_count(const PanelCard& card) {
    return static_cast<std::size_t>(std::count_if(card.log.begin(), card.log.end(),
                                                  [](const LogLine& line) { return line.note; }));
}

const char* severity_class(Severity severity) {
    return severity == Severity::error ? "error" : "warning";
}
const char* severity_label(Severity severity) {
    return severity == Severity::error ? "错误" : "警告";
}

std::string written(const std::optional<std::string>& value) {
    return value ? *value : std::string("—");
}

// A small sample of each kind of mark, drawn with the page's own classes.
void append_legend_item(std::string& out, std::string_view swatch, std::string_view text) {
    out += "<li><svg viewBox=\"0 0 44 24\">";
    out += swatch;
    out += "</svg> ";
    out += escape_html(text);
    out += "</li>";
}

void append_legend(std::string& out) {
    out +=
        "<details class=\"legend\"><summary>图例与检查规则</summary>"
        "<p>每张图按文件自身的坐标等比例绘制：x 向右，y 向上（y 越大画得越高）。(0, 0) "
        "处的箭头是原点；"
        "y 从 0 到 -D 的板件画在原点下方。每个面按自己的坐标绘制，Face5 是从背面看的反面。"
        "点击卡片查看大图，鼠标停在标记上可看它的全部属性。</p><ul>";
    append_legend_item(out, "<rect class=\"outline\" x=\"2\" y=\"3\" width=\"40\" height=\"18\"/>",
                       "外轮廓 OutLine");
    append_legend_item(
        out, "<rect class=\"cutting-outline\" x=\"4\" y=\"5\" width=\"36\" height=\"14\"/>",
        "开料轮廓 CuttingOutLine（虚线）");
    append_legend_item(out, "<line class=\"edge lt0\" x1=\"2\" y1=\"12\" x2=\"42\" y2=\"12\"/>",
                       "PLOutLine 边，LineType 0，板内写有封边 FB");
    append_legend_item(out, "<line class=\"edge lt1\" x1=\"2\" y1=\"12\" x2=\"42\" y2=\"12\"/>",
                       "PLOutLine 边，LineType 1");
    append_legend_item(out,
                       "<line class=\"edge lt-other\" x1=\"2\" y1=\"12\" x2=\"42\" y2=\"12\"/>",
                       "PLOutLine 边，其他 LineType");
    append_legend_item(out, "<g class=\"inner-line\"><path d=\"M4 20 L14 4 L30 4 L40 20 Z\"/></g>",
                       "内部线 PLInnerLine，标有深度");
    append_legend_item(out, "<circle class=\"vertical-drill\" cx=\"22\" cy=\"12\" r=\"8\"/>",
                       "垂直孔 VerticalDrill：直径为 Size_x 的圆");
    append_legend_item(
        out,
        "<g class=\"horizontal-drill\"><polygon class=\"arrow\" points=\"14,12 4,6 4,18\"/>"
        "<polygon class=\"body\" points=\"14,8 42,8 42,16 14,16\"/></g>",
        "水平孔 HorizontalDrill：箭头在板边外，指向 Angle 方向；虚线孔深 Size_x、宽 Size_y");
    append_legend_item(out, "<rect class=\"slot\" x=\"4\" y=\"8\" width=\"36\" height=\"8\"/>",
                       "槽 Slot：沿 Angle 长 Size_x，宽 Size_y");
    append_legend_item(out,
                       "<rect class=\"slot outside\" x=\"4\" y=\"8\" width=\"36\" height=\"8\"/>",
                       "超出外轮廓范围的标记");
    out +=
        "</ul><p><b>错误</"
        "b>：数值缺失、无法读取或不是有限数（NaN、inf）；厚度为 0；面没有外轮廓；"
        "没有转换出任何板件。"
        "<b>警告</b>：板件被跳过；垂直孔、槽或内部线超出外轮廓的范围（其外接矩形）0.01 "
        "以上（水平孔只看入口点）；开料轮廓偏离外轮廓超过该板最厚的封边"
        "（FBFace，另加 0.05 的舍入）；多块板件的 Barcode0 "
        "相同，或没有 Barcode0。<b>提示</b>：转换时的镜像、翻面与双面加工，不算问题。</p>"
        "</details>";
}

std::string search_key(const PanelCard& card) {
    if (!card.panel) return card.plate_name;
    const PanelView& panel = *card.panel;
    std::string key = panel.name + "\n" + panel.barcode0 + "\n" + panel.barcode1;
    for (const FaceView& face : panel.faces) key += "\n" + face.barcode;
    return key;
}

struct Totals {
    std::size_t panels = 0;
    std::size_t skipped = 0;
    std::size_t errors = 0;
    std::size_t warnings = 0;
    std::size_t notes = 0;
    std::size_t cards_with_errors = 0;
    std::size_t cards_with_warnings = 0;
};

Totals totals_of(const PreviewJob& job) {
    Totals totals;
    totals.errors = count(job.job_findings, Severity::error);
    totals.warnings = count(job.job_findings, Severity::warning);
    totals.panels = job.cards.size();
    for (const PanelCard& card : job.cards) {
        const bool skipped =
            std::any_of(card.findings.begin(), card.findings.end(),
                        [](const Finding& found) { return found.rule == Rule::skipped_panel; });
        totals.skipped += skipped ? 1 : 0;
        const std::size_t errors = count(card.findings, Severity::error);
        const std::size_t warnings = count(card.findings, Severity::warning);
        totals.errors += errors;
        totals.warnings += warnings;
        totals.notes += note_count(card);
        totals.cards_with_errors += errors > 0 ? 1 : 0;
        totals.cards_with_warnings += warnings > 0 ? 1 : 0;
    }
    return totals;
}

void append_count(std::string& out, std::string_view label, std::size_t value) {
    out += "<span>";
    out += label;
    out += ' ';
    out += number_of(value);
    out += "</span>";
}

// One line per finding, grouped by card: cards with errors first, then those
// with warnings only, each in document order with its errors first.
void append_finding_list(std::string& out, const PreviewJob& job) {
    std::vector<const PanelCard*> order;
    for (const PanelCard& card : job.cards) {
        if (count(card.findings, Severity::error) > 0) order.push_back(&card);
    }
    for (const PanelCard& card : job.cards) {
        if (count(card.findings, Severity::error) == 0 && !card.findings.empty())
            order.push_back(&card);
    }
    std::size_t lines = 0;
    std::size_t total = job.job_findings.size();
    for (const PanelCard* card : order) total += card->findings.size();
    if (total == 0) return;
    out += "<ol class=\"finding-list\">";
    for (const Finding& finding : job.job_findings) {
        ++lines;
        out += "<li class=\"";
        out += severity_class(finding.severity);
        out += "\"><span class=\"sev\">";
        out += severity_label(finding.severity);
        out += "</span><span>" + escape_html(finding.text) + "</span></li>";
    }
    for (const PanelCard* card : order) {
        const std::string number = number_of(card->number);
        for (std::size_t i = 0; i < card->findings.size(); ++i) {
            if (lines == visible_finding_lines) {
                out += "</ol><details id=\"more-findings\"><summary>其余 " +
                       number_of(total - lines) + " 条</summary><ol class=\"finding-list\">";
            }
            ++lines;
            const Finding& finding = card->findings[i];
            out += "<li class=\"";
            out += severity_class(finding.severity);
            out += i > 0 ? " continued\">" : "\">";
            out += "<a href=\"#panel-";
            out += number;
            out += "\">#";
            out += number;
            out += ' ';
            out += escape_html(shown_name(*card));
            out += "</a>";
            out += "<span class=\"sev\">";
            out += severity_label(finding.severity);
            out += "</span><span>" + escape_html(finding.text) + "</span></li>";
        }
    }
    out += lines > visible_finding_lines ? "</ol></details>" : "</ol>";
}

void append_summary(std::string& out, const PreviewJob& job, const Totals& totals) {
    out += "<section id=\"overview\"><p id=\"summary\" data-panels=\"" + number_of(totals.panels) +
           "\" data-skipped=\"" + number_of(totals.skipped) + "\" data-errors=\"" +
           number_of(totals.errors) + "\" data-warnings=\"" + number_of(totals.warnings) +
           "\" class=\"";
    if (totals.errors + totals.warnings == 0) {
        out += "clean\"><span class=\"verdict\">✓ 无需检查：没有错误，也没有警告</span>";
    } else {
        out += totals.errors > 0 ? "faulty has-errors\">" : "faulty\">";
        out += "<span class=\"verdict\">需要检查</span>";
    }
    out += "<span class=\"counts\">";
    append_count(out, "板件", totals.panels);
    if (job.from_panel_list) append_count(out, "跳过", totals.skipped);
    append_count(out, "错误", totals.errors);
    append_count(out, "警告", totals.warnings);
    if (job.from_panel_list) append_count(out, "提示", totals.notes);
    out += "</span></p>";
    append_finding_list(out, job);
    out += "</section>\n";
}

void append_controls(std::string& out, const Totals& totals, std::size_t cards) {
    out +=
        "<div id=\"controls\"><span id=\"filters\" role=\"group\" aria-label=\"筛选\">"
        "<button type=\"button\" data-filter=\"errors\" aria-pressed=\"false\" "
        "title=\"errors\">有错误的板件 (" +
        number_of(totals.cards_with_errors) +
        ")</button> <button type=\"button\" data-filter=\"warnings\" aria-pressed=\"false\" "
        "title=\"warnings\">"
        "有警告的板件 (" +
        number_of(totals.cards_with_warnings) +
        ")</button> <button type=\"button\" data-filter=\"all\" aria-pressed=\"true\" title=\"all "
        "panels\">"
        "全部板件 (" +
        number_of(cards) +
        ")</button></span>"
        "<input id=\"search\" type=\"search\" placeholder=\"按名称或条码搜索\" "
        "aria-label=\"按名称或条码搜索\" "
        "title=\"search by name or barcode\"> <button id=\"previous\" "
        "type=\"button\">上一页</button> "
        "<button id=\"next\" type=\"button\">下一页</button> <span id=\"status\"></span></div>\n";
}

}  // namespace

void append_card_data(std::string& out, const PanelCard& card, SharedTexts& shared) {
    out += "{\"n\":" + number_of(card.number) +
           ",\"e\":" + number_of(count(card.findings, Severity::error)) +
           ",\"w\":" + number_of(count(card.findings, Severity::warning)) + ",\"m\":";
    append_json_string(out, card.panel ? card.panel->name : card.plate_name);
    if (!card.findings.empty()) {
        out += ",\"f\":[";
        for (std::size_t i = 0; i < card.findings.size(); ++i) {
            out += i > 0 ? ",[" : "[";
            out += card.findings[i].severity == Severity::error ? "1," : "0,";
            append_json_string(out, card.findings[i].text);
            out += ']';
        }
        out += ']';
    }
    if (!card.log.empty()) {
        out += ",\"l\":[";
        for (std::size_t i = 0; i < card.log.size(); ++i) {
            if (i > 0) out += ',';
            const auto [at, added] =
                shared.line_index.try_emplace(card.log[i].text, shared.lines.size());
            if (added) shared.lines.push_back(card.log[i].text);
            const std::string line = number_of(at->second);
            out += card.log[i].note ? "[" + line + "]" : line;
        }
        out += ']';
    }
    if (card.panel) {
        const PanelView& panel = *card.panel;
        out += ",\"z\":[";
        const std::string facts[] = {
            panel.barcode0,           panel.barcode1, written(panel.width),  written(panel.depth),
            written(panel.thickness), panel.material, written(panel.fb_face)};
        for (std::size_t i = 0; i < std::size(facts); ++i) {
            if (i > 0) out += ',';
            append_json_string(out, facts[i]);
        }
        out += "],\"d\":";
        append_drawing_data(out, panel, shared.shapes);
    }
    out += '}';
}

std::string preview_page(const PreviewJob& job) {
    const Totals totals = totals_of(job);
    std::string out =
        "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        // No favicon request: the page must not reach for anything.
        "<link rel=\"icon\" href=\"data:,\">\n<title>";
    out += escape_html(job.source_name + " - Sontrak 预览");
    out += "</title>\n<style>";
    out += page_style;
    out += "</style>\n</head>\n<body>\n";
    out += origin_mark_svg();
    out += "\n<h1>Sontrak 预览</h1>\n<p class=\"source\">";
    out += escape_html(job.source_name);
    out += job.from_panel_list ? "：Mirelda 板件清单，已在内存中转换后预览" : "：Sontrak 生产文件";
    out += "</p>\n";
    append_summary(out, job, totals);
    if (!job.job_log.empty()) {
        out += "<details class=\"job-log\"><summary>转换记录</summary><ul>";
        for (const std::string& line : job.job_log) out += "<li>" + escape_html(line) + "</li>";
        out += "</ul></details>\n";
    }
    append_legend(out);
    out += "\n";
    append_controls(out, totals, job.cards.size());
    out +=
        "<main id=\"panels\"><noscript>板件由页面脚本绘制，请允许脚本运行。</noscript></main>\n"
        "<dialog id=\"viewer\" aria-label=\"板件大图\"><button id=\"viewer-close\" type=\"button\" "
        "title=\"close\">关闭</button><div id=\"viewer-body\"></div></dialog>\n"
        "<script id=\"panel-data\" type=\"text/plain\">";
    // One card a line, so that the page parses only the cards it shows; the
    // last line holds what the filters and the search need of every card.
    SharedTexts shared;
    std::string index;
    for (const PanelCard& card : job.cards) {
        append_card_data(out, card, shared);
        out += '\n';
        index += index.empty() ? "[" : ",[";
        index += number_of(card.number) + "," + number_of(count(card.findings, Severity::error)) +
                 "," + number_of(count(card.findings, Severity::warning)) + ",";
        append_json_string(index, search_key(card));
        index += ']';
    }
    out += "{\"cards\":[" + index + "],\"shapes\":";
    append_title_shapes(out, shared.shapes);
    out += ",\"lines\":[";
    for (std::size_t i = 0; i < shared.lines.size(); ++i) {
        if (i > 0) out += ',';
        append_json_string(out, shared.lines[i]);
    }
    out += ']';
    out += "}</script>\n<script>";
    out += page_script;
    out += "</script>\n</body>\n</html>\n";
    return out;
}

}  // namespace dravel::view

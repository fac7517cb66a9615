(function () {
  'use strict';
  // One card a line, parsed when shown, and last what all cards share.
  var rows = document.getElementById('panel-data').textContent.split('\n');
  var data = JSON.parse(rows[rows.length - 1]);
  var cards = data.cards;  // [number, errors, warnings, search key]
  var shapes = data.shapes;
  var lines = data.lines;
  // The programs' own words for an unnamed panel and the severities.
  var words = data.words;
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
    element('span', 'name', header, card.m || words[0]);
    badge(header, 'error', words[1], card.e);
    badge(header, 'warning', words[2], card.w);
    badge(header, 'note', words[3], notes);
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
